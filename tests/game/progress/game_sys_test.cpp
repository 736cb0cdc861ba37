// Game progress: first start, the hard level moved by place inside the battle table's bounds
// and saved at once, stored levels outside the table, the ad flow, and Save() order.
#include "game/progress/GameSys.h"

#include <gtest/gtest.h>

#include <limits>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "tests/game/ads/AdTestSupport.h"
#include "tests/game/config/CfgTestAssets.h"
#include "tests/game/progress/ProgressTestStore.h"

namespace game {
namespace {

// Drives the progress singleton through its public calls over a real store file, comparing its
// live state with the text that reached the disk. The fixture writes two small config tables, a
// test may plant a stored record, and Start() then builds the singleton from both. A simulated
// restart shows what was saved, because changes that were not committed are dropped with the old
// store. Ads come from a fake that answers inside the call, except in one test that runs the ad
// manager over a fake network with a stepped engine.
constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max();

class GameSysTest : public ::testing::Test {
protected:
    // Each battle row's robot list is as long as its level id, so a test can compare the robot
    // count with the expected level. Row 3 repeats robot 3, which still counts as two robots.
    void SetUp() override {
        // Hard levels 1..3; first place +2, second +1, fourth -1, third has no row.
        _assets.Write("Cfgs/BattleCfg.json", R"({"EntryList": [
            {"HardLvId": 1, "RobotCfgIdList": [1]}, {"HardLvId": 2, "RobotCfgIdList": [1, 2]},
            {"HardLvId": 3, "RobotCfgIdList": [2, 3, 3]}]})");
        _assets.Write("Cfgs/HardLvAdjustCfg.json", R"({"_entries": [
            {"Ranking": 1, "HardLvAdjustOffset": 2}, {"Ranking": 2, "HardLvAdjustOffset": 1},
            {"Ranking": 4, "HardLvAdjustOffset": -1}]})");
    }
    // The singleton holds raw pointers to the fixture's save store and ads, so it goes before
    // those members are destroyed.
    void TearDown() override { GameSys::Destroy(); }

    // Drops a live instance first, since Init() over one changes nothing and the old instance
    // would stay on the old store. The returned reference is good only until the next Start() or
    // Restart().
    GameSys& Start() {
        GameSys::Destroy();
        // The draw answers its lower bound each time, so nothing random differs between runs.
        GameSys::Init(
            {.Saves = &_store.Save(), .Ads = &_ads, .Draw = [](int32_t a, int32_t) { return a; }});
        return *GameSys::Instance();
    }
    // A stored record, as an earlier run would have left it.
    void StoreHardLevel(int32_t level) {
        // The keyed Save() hands over the record and the plain Save() after it commits to the
        // file. Without the second call the restart would drop the record.
        _store.Save().Save(GameSysData::StorageKey,
                           GameSysStorage{.CurHardLvId = level, .MasterName = "老王"});
        _store.Save().Save();
        _store.Restart();
    }
    // Takes the singleton down before the store it points at. No instance exists afterwards, so a
    // test calls Start() before it uses GameSys::Instance() again.
    void Restart() {
        GameSys::Destroy();
        _store.Restart();
    }

    cfgtest::TempAssets _assets;
    progresstest::TestStore _store;
    InstantRewardAds _ads;
};

TEST_F(GameSysTest, FirstStartIsANewPlayerAndWritesNothingYet) {
    engine::LogCapture log;
    GameSys& game = Start();
    EXPECT_EQ(log.Count("无存档：GameSys。生成新存档"), 1);
    EXPECT_EQ(game.CurHardLvId(), 1);
    EXPECT_EQ(game.MasterName(), "Tumblewick");
    EXPECT_EQ(game.MasterNameMaxLength(), 10);
    EXPECT_EQ(game.SkinSys().CurSkinId(), 1);
    EXPECT_EQ(game.MapSys().CurMapId(), 1);
    EXPECT_EQ(game.GetCurRobotCnt(), 1);
    // OnDisk() opens its own reader on the file, so it shows committed text and not what the
    // running store still holds in memory.
    EXPECT_EQ(_store.OnDisk("GameSysStorage"), "");
    EXPECT_EQ(_store.OnDisk("SaveSys"), "");

    GameSys::Init({.Saves = &_store.Save()});  // a second Init changes nothing
    EXPECT_EQ(GameSys::Instance(), &game);
    EXPECT_EQ(log.Count("无存档：GameSys。生成新存档"), 1);
}

// The new level is the old one plus the place's offset, held inside 1..3: from level 2, first
// place gives 2 + 2 = 4, which is cut to 3. A place without a row counts as offset 0.
TEST_F(GameSysTest, PlaceMovesTheHardLevelInsideTheBoundsAndSavesAtOnce) {
    struct Case {
        int32_t Start;
        int32_t Place;
        int32_t Expected;
    };
    const Case cases[] = {
        {1, 1, 3},             // +2
        {2, 1, 3},             // +2 stops at the top
        {3, 2, 3},             // at the top already
        {2, 3, 2},             // a place without a row keeps the level
        {2, 9, 2}, {2, 4, 1},  // -1
        {1, 4, 1},             // at the bottom already
    };
    for (const Case& c : cases) {
        StoreHardLevel(c.Start);
        GameSys& game = Start();
        // Stops the test here if the planted level was not loaded, because the expected result is
        // only right for that starting level.
        ASSERT_EQ(game.CurHardLvId(), c.Start);
        game.ChangeCurHardLvId(c.Place);
        EXPECT_EQ(game.CurHardLvId(), c.Expected) << "from " << c.Start << " place " << c.Place;
        Restart();  // killed right after the battle: the change is already on disk
        EXPECT_EQ(Start().CurHardLvId(), c.Expected) << "from " << c.Start << " place " << c.Place;
        // Saving the level writes the whole record, so the planted name has to come through
        // unchanged.
        EXPECT_EQ(GameSys::Instance()->MasterName(), "老王");
        Restart();
    }
}

TEST_F(GameSysTest, StoredHardLevelOutsideTheTableIsClampedOnLoad) {
    // Only the first element spells out the pair type; the braced ones after it take their type
    // from that deduction. The last pair is in range and shows that a good level loads without the
    // warning.
    for (auto [stored, expected] : {std::pair{0, 1}, {-50, 1}, {7, 3}, {kIntMax, 3}, {2, 2}}) {
        StoreHardLevel(stored);
        // Capturing starts after the record is planted, so only what the load itself logs is
        // judged.
        engine::LogCapture log;
        GameSys& game = Start();
        EXPECT_EQ(game.CurHardLvId(), expected) << stored;
        EXPECT_EQ(game.GetCurRobotCnt(), expected) << "the battle gets its robots";
        EXPECT_EQ(log.Contains("outside Cfgs/BattleCfg [1, 3]"), stored != expected) << stored;
        Restart();
    }
}

TEST_F(GameSysTest, AStoredRecordWithoutANameFallsBackToTheInitialName) {
    for (const char* text : {R"({"CurHardLvId":2})", R"({"CurHardLvId":2,"MasterName":""})"}) {
        // The text is set directly in the preference store, which allows a record with no name
        // field at all next to one with an empty name.
        _store.Prefs().SetString(GameSysData::StorageKey, text);
        // Writing past SaveSys does not enter the key in its list, so that is done by hand before
        // the commit.
        _store.Save().TryAddKey(GameSysData::StorageKey);
        _store.Save().Save();
        _store.Restart();
        GameSys& game = Start();
        EXPECT_EQ(game.CurHardLvId(), 2) << text;
        EXPECT_EQ(game.MasterName(), "Tumblewick") << text;
        Restart();
    }
}

// Here the argument is the wanted level itself, not a place: 9 becomes 3 and -4 becomes 1. Each
// round starts at level 1, so the last one asks for a move that ends where it began.
TEST_F(GameSysTest, AChosenStartLevelIsKeptInsideTheBoundsAndSavedAtOnce) {
    for (auto [chosen, expected] : {std::pair{2, 2}, {9, 3}, {-4, 1}}) {
        StoreHardLevel(1);
        Start().MoveCurHardLvIdTo(chosen);
        EXPECT_EQ(GameSys::Instance()->CurHardLvId(), expected) << chosen;
        Restart();
        EXPECT_EQ(Start().CurHardLvId(), expected) << chosen;
        EXPECT_EQ(GameSys::Instance()->MasterName(), "老王");
        Restart();
    }
}

// With no battle rows there is no range to clamp to, so only the int limits stop the offset. From
// the maximum minus 1, adding 2 stays at the maximum; from the minimum, fourth place's -1 stays at
// the minimum. A level without a row has no robots.
TEST_F(GameSysTest, EmptyBattleTableLeavesTheLevelAndOffsetsNeverOverflow) {
    _assets.Write("Cfgs/BattleCfg.json", R"({"EntryList": []})");
    StoreHardLevel(kIntMax - 1);
    GameSys& game = Start();
    EXPECT_EQ(game.CurHardLvId(), kIntMax - 1) << "no bounds to clamp to";
    game.ChangeCurHardLvId(1);  // +2 past the int range
    EXPECT_EQ(game.CurHardLvId(), kIntMax);
    EXPECT_EQ(game.GetCurRobotCnt(), 0);

    StoreHardLevel(std::numeric_limits<int32_t>::min());
    GameSys& again = Start();
    again.ChangeCurHardLvId(4);
    EXPECT_EQ(again.CurHardLvId(), std::numeric_limits<int32_t>::min());
}

TEST_F(GameSysTest, SaveWritesSkinMapThenProgressAndCommits) {
    GameSys& game = Start();
    game.SetMasterName("Digby");
    EXPECT_TRUE(game.Save());
    // The key list keeps the order in which the records were first saved, and a comma follows each
    // key, the last one too. The store starts empty, so this order comes from the one Save() call.
    EXPECT_EQ(_store.OnDisk("SaveSys"), "SkinSysStorage,MapSysStorage,GameSysStorage,");
    EXPECT_EQ(_store.OnDisk("GameSysStorage"), R"({"CurHardLvId":1,"MasterName":"Digby"})");
    Restart();
    engine::LogCapture log;
    EXPECT_EQ(Start().MasterName(), "Digby");
    EXPECT_EQ(log.Count("有存档：GameSys。当前难度等级：1"), 1);
}

TEST_F(GameSysTest, GoingToTheBackgroundAndQuittingSave) {
    engine::Engine engine;
    GameSys& game = Start();
    game.SetMasterName("Pause");
    engine.NotifyPause(true);
    EXPECT_EQ(_store.OnDisk("GameSysStorage"), R"({"CurHardLvId":1,"MasterName":"Pause"})");
    // A different name than before, so the check after quitting cannot pass on what the pause had
    // saved.
    game.SetMasterName("Quit");
    engine.NotifyQuit();
    EXPECT_EQ(_store.OnDisk("GameSysStorage"), R"({"CurHardLvId":1,"MasterName":"Quit"})");

    // No expectation follows: the test passes if the two notifications reach no handler of the
    // destroyed instance.
    GameSys::Destroy();  // its subscriptions go with it
    engine.NotifyPause(true);
    engine.NotifyQuit();
}

TEST_F(GameSysTest, PaidOutAdRunsTheRewardThenSaves) {
    GameSys& game = Start();
    engine::LogCapture log;
    bool failed = false;
    // The fake ad finishes inside this call, so the outcome can be checked on the next line. The
    // reward has to run before the save, or the restart below would lose the unlock.
    game.WatchAd([&] { game.SkinSys().Unlock(2); }, [&] { failed = true; });
    EXPECT_EQ(_ads.Shown(), 1);
    EXPECT_FALSE(failed);
    EXPECT_EQ(log.Count("看广告成功！"), 1);
    Restart();
    EXPECT_TRUE(Start().SkinSys().HasUnlocked(2)) << "the unlock reached the disk";
}

TEST_F(GameSysTest, ProgramAdsGoThroughTheAdManagerAndPayOnlyARewardedShowing) {
    // The ad manager and the SDK wrapper are shared by the whole process, so their state is
    // cleared on entry and again at the end for the tests that follow.
    adtest::ForgetAdState();
    engine::Engine engine;
    auto network = std::make_shared<adtest::FakeAdNetwork>();
    TopOnSdk::Instance().UseNetwork(network);
    AdMgr::Instance();
    network->FinishInit(true);
    engine.Step();
    GameSys::Destroy();
    GameSys::Init({.Saves = &_store.Save()});  // no ads given: the program's own
    GameSys& game = *GameSys::Instance();
    int paid = 0;
    int failed = 0;
    game.WatchAd(
        [&] {
            game.SkinSys().Unlock(2);
            ++paid;
        },
        [&] { ++failed; });
    EXPECT_EQ(network->Shows, 1);
    // The second Closed is a repeat and must not pay again, so paid stays 1. Stepping after each
    // event lets the main loop handle them one at a time.
    for (auto event : {RewardedVideoEvent::PlayStart, RewardedVideoEvent::Reward,
                       RewardedVideoEvent::Closed, RewardedVideoEvent::Closed}) {
        network->RaiseFromWorker(event);
        engine.Step();
    }
    EXPECT_EQ(paid, 1);
    EXPECT_EQ(failed, 0);
    game.WatchAd([&] { ++paid; }, [&] { ++failed; });
    network->RaiseFromWorker(RewardedVideoEvent::PlayStart);
    network->RaiseFromWorker(RewardedVideoEvent::Closed);
    // A close without a reward is not yet a failure, since the reward may arrive late. Running 0.1
    // seconds past that wait settles it as failed.
    engine.RunSeconds(TopOnSdk::kLateRewardSeconds + 0.1);
    EXPECT_EQ(paid, 1);
    EXPECT_EQ(failed, 1);
    // Granted, then the video failed: the pending reward is dropped, nothing is paid.
    game.WatchAd(
        AdReward::Of(AdRewardKind::UnlockMap, 2), [&] { ++paid; }, [&] { ++failed; });
    network->RaiseFromWorker(RewardedVideoEvent::PlayStart);
    network->RaiseFromWorker(RewardedVideoEvent::Reward);
    engine.Step();
    EXPECT_NE(_store.OnDisk(AdReward::StorageKey), "") << "kept from the grant on";
    network->RaiseFromWorker(RewardedVideoEvent::PlayFailed);
    engine.Step();
    EXPECT_EQ(failed, 2);
    EXPECT_EQ(_store.OnDisk(AdReward::StorageKey), "");
    EXPECT_FALSE(game.MapSys().HasUnlocked(2));
    Restart();
    // The skin paid for by the first ad is still there, although the two later showings failed.
    EXPECT_TRUE(Start().SkinSys().HasUnlocked(2)) << "the unlock reached the disk";
    adtest::ForgetAdState();
}

TEST_F(GameSysTest, KnownRewardIsPaidOnceEvenWhenTheProcessDiesBeforeTheClose) {
    GameSys& game = Start();
    int successes = 0;
    game.WatchAd(
        AdReward::Of(AdRewardKind::UnlockMap, 2), [&] { ++successes; }, nullptr);
    EXPECT_EQ(successes, 1);
    EXPECT_TRUE(game.MapSys().HasUnlocked(2)) << "paid by progress itself";
    EXPECT_EQ(_store.OnDisk(AdReward::StorageKey), "") << "nothing left pending";

    _ads.SetStopAfterGrant(true);  // granted, then the process ends before the close
    // Start() replaces the singleton on the same store. The success action does not run for this
    // ad, neither now nor at the later start, so the counter ends at 1.
    Start().WatchAd(
        AdReward::Of(AdRewardKind::UnlockSkin, 2), [&] { ++successes; }, nullptr);
    EXPECT_EQ(_store.OnDisk(AdReward::StorageKey), R"({"Kind":0,"Id":2})") << "flushed at once";
    Restart();
    engine::LogCapture log;
    // The new run pays from the stored kind and id alone; a callback cannot outlive its process,
    // which is why the reward is kept as data.
    EXPECT_TRUE(Start().SkinSys().HasUnlocked(2)) << "paid at the next start";
    EXPECT_EQ(log.Count("GameSys: paying the ad reward of an earlier run (kind 0, id 2)"), 1);
    EXPECT_EQ(_store.OnDisk(AdReward::StorageKey), "");
    Restart();
    // Clears the payment line of the previous start, which would otherwise still be found below.
    log.Clear();
    EXPECT_TRUE(Start().SkinSys().HasUnlocked(2));
    EXPECT_FALSE(log.Contains("paying the ad reward")) << "exactly once";
    EXPECT_EQ(successes, 1);
}

TEST_F(GameSysTest, AdWithoutRewardReportsFailureAndSavesNothing) {
    GameSys& game = Start();
    _ads.SetPaysOut(false);
    engine::LogCapture log;
    bool succeeded = false;
    bool failed = false;
    game.WatchAd([&] { succeeded = true; }, [&] { failed = true; });
    game.WatchAd([&] { succeeded = true; }, nullptr);  // callers may pass no failure action
    EXPECT_FALSE(succeeded);
    EXPECT_TRUE(failed);
    EXPECT_EQ(log.Count("看广告成功！"), 0);
    EXPECT_EQ(log.Count("看广告失败：没有获得奖励"), 2);
    // An empty key list shows that neither failed ad led to a save.
    EXPECT_EQ(_store.OnDisk("SaveSys"), "");
}

TEST_F(GameSysTest, BattleNamesAndAnnouncements) {
    StoreHardLevel(3);
    GameSys& hard = Start();
    // Level 3 has three robots, so three names are asked for, and the same list has to be readable
    // afterwards through GetCurBattleNames().
    const auto& names = hard.CreateNamesForBattle(hard.GetCurRobotCnt());
    EXPECT_EQ(names.size(), 3u);
    EXPECT_EQ(hard.GetCurBattleNames(), names);
    for (const auto& name : names) {
        EXPECT_FALSE(name.empty());
    }
    std::vector<int32_t> places;
    int entries = 0;
    hard.BattleEndEvent.Add(this, [&](int32_t place) { places.push_back(place); });
    hard.EnterStartSceneEvent.Add(this, [&] { ++entries; });
    hard.BattleEnd(2);
    hard.EnterStartScene();
    EXPECT_EQ(places, std::vector<int32_t>{2});
    EXPECT_EQ(entries, 1);
}

}  // namespace
}  // namespace game
