// Battle controller on a fresh engine with the authored tables: the spawn sequence, fall and
// tree credits, neighbours, the steering hand-off, the end sequence and refused scenes.
#include "game/battle/match/BattleLogic.h"
#include "game/battle/match/UIBattleEndWnd.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Template.h"
#include "game/battle/world/DTreeUnit.h"
#include "game/battle/world/DigPlayer.h"
#include "game/config/CfgMgr.h"
#include "game/progress/GameSys.h"
#include "tests/game/progress/ProgressTestStore.h"

namespace game {
namespace {

// Diggers without a body: they stay on the surface and move by their transform, which is all
// the controller's rules need.
engine::GameObject* BuildDigger(const engine::Template&) {
    auto* go = engine::GameObject::Create("Robot");
    auto* digger = go->AddComponent<DigPlayer>();
    // Robots need a brain because the controller copies profile values into it; Build removes it
    // again for the master.
    digger->AICtr = std::make_unique<AIBrain>();
    return go;
}

// Sets up a battle without a loaded scene: SetUp prepares the engine, the game systems and a robot
// template, and Build adds the tables, the master and the controller. Build only assembles; the
// controller starts on the first engine step, so a test can still change things in between.
// RunUntilBegun then steps past the spawn sequence for the tests that need a running battle.
class BattleLogicTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameSys::Destroy();
        _engine = std::make_unique<engine::Engine>();
        // The systems receive pointers to the fixture's own store and ads, so TearDown destroys
        // them while those members still exist.
        GameSys::Init({.Saves = &_store.Save(), .Ads = &_ads});
        auto tpl = std::make_shared<engine::Template>();
        // This name must match the RobotTemplate set in Build, as that is how the controller is
        // told what to spawn.
        tpl->Name = "TestRobot";
        tpl->Build = BuildDigger;
        _engine->Templates().Register(tpl);
    }
    void TearDown() override {
        // The engine goes first, so that its components are torn down while the game systems can
        // still be reached.
        _engine.reset();
        GameSys::Destroy();
    }

    BattleLogic& Build(int masterPId = 1000, float seconds = 5.0f) {
        // The tables are created before the controller, which looks up its hard level and robot
        // profiles through them.
        engine::GameObject::Create("CfgMgr")->AddComponent<CfgMgr>();
        auto* masterGo = BuildDigger(engine::Template{});
        masterGo->SetName("Master");
        _master = masterGo->GetComponent<DigPlayer>();
        // The default 1000 lies well outside the robot ids, which count up from 0.
        _master->PId = masterPId;
        _master->IsRobot = false;
        _master->AICtr.reset();
        _logic = engine::GameObject::Create("BattleLogic")->AddComponent<BattleLogic>();
        _logic->Master = _master;
        _logic->RobotTemplate = "TestRobot";
        _logic->BattleDurationSeconds = seconds;
        return *_logic;
    }
    // The loop is bounded, so a battle that never begins fails the test instead of hanging it: 600
    // steps are ten seconds at 60 frames a second. It returns void because ASSERT_TRUE leaves the
    // function without a value.
    void RunUntilBegun() {
        for (int i = 0; i < 600 && !_logic->HasBegun(); ++i) {
            _engine->Step();
        }
        ASSERT_TRUE(_logic->HasBegun());
    }

    progresstest::TestStore _store;
    InstantRewardAds _ads;
    std::unique_ptr<engine::Engine> _engine;
    DigPlayer* _master = nullptr;
    BattleLogic* _logic = nullptr;
};

TEST_F(BattleLogicTest, RobotsSpawnOnePerFrameAfterTheDressingSecond) {
    BattleLogic& logic = Build();
    const BattleCfgEntry* row = CfgMgr::Instance()->BattleCfg.GetEntry(logic.CurHardLvId());
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->RobotCfgIdList.size(), 3u);  // the authored first hard level

    std::vector<std::int64_t> spawnFrames;
    std::vector<double> spawnTimes;
    double startTime = -1;
    for (int i = 0; i < 200 && !logic.HasBegun(); ++i) {
        _engine->Step();
        if (startTime < 0) {
            startTime = _engine->GetTime().Time;  // the controller started in this frame
        }
        // Records every robot that is new since the last step. Two robots spawned in one frame
        // would get the same frame number and fail the plus-one checks below.
        while (spawnFrames.size() < logic.RobotList.size()) {
            spawnFrames.push_back(_engine->GetTime().FrameCount);
            spawnTimes.push_back(_engine->GetTime().Time);
        }
    }
    ASSERT_EQ(logic.RobotList.size(), 3u);
    // The lower bound allows for rounding in the summed frame times; the upper bound, about 1.033
    // s, leaves less than two frames of delay.
    EXPECT_GE(spawnTimes[0] - startTime, 1.0 - 1e-6);
    EXPECT_LT(spawnTimes[0] - startTime, 1.0 + 2.0 / 60.0);
    EXPECT_EQ(spawnFrames[1], spawnFrames[0] + 1);
    EXPECT_EQ(spawnFrames[2], spawnFrames[1] + 1);
    for (int i = 0; i < 3; ++i) {
        DigPlayer* robot = logic.RobotList[static_cast<std::size_t>(i)];
        // Ids follow the spawn order, and the same index picks the profile: robot 1 must carry the
        // values of RobotCfgIdList[1].
        EXPECT_EQ(robot->PId, i);
        EXPECT_TRUE(robot->IsRobot);
        const RobotCfgEntry* profile =
            CfgMgr::Instance()->RobotCfg.GetEntry(row->RobotCfgIdList[static_cast<std::size_t>(i)]);
        ASSERT_NE(profile, nullptr);
        EXPECT_FLOAT_EQ(robot->AICtr->CfgChaseFrequency, profile->ChaseFrequency);
    }
    ASSERT_EQ(logic.AllPlayers().size(), 4u);
    EXPECT_EQ(logic.AllPlayers()[0], _master);
    // Names: the master's own, then the drawn robot names in spawn order.
    EXPECT_EQ(_master->Name(), GameSys::Instance()->MasterName());
    const auto& names = GameSys::Instance()->GetCurBattleNames();
    for (std::size_t i = 0; i < 3; ++i) {
        // When fewer names were drawn than robots spawned, the rest stay unnamed: with two names,
        // robot 2 has an empty one.
        EXPECT_EQ(logic.RobotList[i]->Name(), i < names.size() ? names[i] : std::string());
    }
    EXPECT_EQ(logic.BattleRankingSys().PlayerRankingInfos().size(), 4u);
}

TEST_F(BattleLogicTest, FallCreditsGoToTheOwnerNeverToOneselfOrNoOwner) {
    Build();
    RunUntilBegun();
    DigPlayer* r0 = _logic->RobotList[0];
    DigPlayer* r2 = _logic->RobotList[2];
    // The expected gain is read from the table, under the same 1 that is passed to
    // OnRobotFallHole, so retuning the table does not break the test.
    const int feeding = CfgMgr::Instance()->HoleAttrCfg.GetEntry(1)->FeedingExp;
    struct Case {
        int Fallen, Owner;
        int MasterGain, R0Gain, R2Gain;
    };
    // Each row gives who fell, whose hole it was and the gains of the master, robot 0 and robot 2.
    // In {1000, 2, 0, 0, feeding} the master falls into robot 2's hole and only robot 2 gains.
    const Case cases[] = {
        {0, 0, 0, 0, 0},           // into its own hole
        {0, -1, 0, 0, 0},          // an intact block
        {0, 77, 0, 0, 0},          // an owner that is nobody
        {0, 1000, feeding, 0, 0},  // the master's hole
        {1000, 2, 0, 0, feeding}, {2, 0, 0, feeding, 0},
    };
    for (const auto& c : cases) {
        // Experience adds up over the cases, so each case compares with values read just before
        // its own fall.
        const int m = _master->CurExp(), a = r0->CurExp(), b = r2->CurExp();
        _logic->OnRobotFallHole(c.Fallen, c.Owner, 1);
        EXPECT_EQ(_master->CurExp() - m, c.MasterGain) << c.Fallen << "->" << c.Owner;
        EXPECT_EQ(r0->CurExp() - a, c.R0Gain) << c.Fallen << "->" << c.Owner;
        EXPECT_EQ(r2->CurExp() - b, c.R2Gain) << c.Fallen << "->" << c.Owner;
    }
}

TEST_F(BattleLogicTest, NeighboursExcludeSelfAndTheDeadAndIncludeTheRim) {
    Build();
    RunUntilBegun();
    const auto& all = _logic->AllPlayers();
    for (std::size_t i = 0; i < all.size(); ++i) {
        // The players stand at x = 0, 2, 4 and 6, all within the radius of 6.
        all[i]->GetTransform().SetPosition({static_cast<float>(i) * 2.0f, 0.0f, 0.0f});
    }
    // Player 2 stands at distance 4, well inside the circle, so only the dead flag can keep it
    // out.
    all[2]->IsDead = true;
    const auto near = _logic->GetPlayersByRadius(all[0]->PId, {0.0f, 0.0f, 0.0f}, 6.0f);
    // 0 is the asker, 2 is dead, 3 stands exactly on the rim (distance 6).
    ASSERT_EQ(near.size(), 2u);
    EXPECT_EQ(near[0], all[1]);
    EXPECT_EQ(near[1], all[3]);
}

TEST_F(BattleLogicTest, WithoutInputTheMasterKeepsItsHeadingAndStopsInAHole) {
    Build();
    _engine->Step();
    // A quarter turn about Y takes the forward axis from +Z to +X, as sin 90° = 1 and cos 90° = 0,
    // so the expected direction is (1, 0, 0).
    _master->GetTransform().SetRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
    _engine->Step();
    EXPECT_NEAR(_master->CurOpMoveDir.x, 1.0f, 1e-4f);
    EXPECT_NEAR(_master->CurOpMoveDir.z, 0.0f, 1e-4f);
    // The rotation is left as it was, so the zero direction can come only from being in the hole.
    _master->IsInHole = true;
    _engine->Step();
    EXPECT_EQ(_master->CurOpMoveDir, glm::vec3(0.0f));
}

TEST_F(BattleLogicTest, EndReportsThePlaceBeforeListenersAndBeforeTheRankingEmpties) {
    Build();
    SkinSys& skins = GameSys::Instance()->SkinSys();
    // The trial skin is set before the first step, so the master can be dressed in it when the
    // controller starts.
    ASSERT_TRUE(skins.TrySetTempId(skins.AllSkinEntries().back().Id));
    RunUntilBegun();
    EXPECT_EQ(_master->CurSkin()->Id, skins.AllSkinEntries().back().Id);  // the trial is worn
    // The level is read before the battle ends, because reporting the place changes it.
    const int before = GameSys::Instance()->CurHardLvId();
    _master->DoCheatExp(500);  // the master wins

    int levelSeenByListener = -1;
    std::size_t rowsSeenByListener = 0;
    // The listener notes what holds at the moment of the event: the level is already raised and
    // the ranking still has its four rows. The checks after the loop then find the ranking empty,
    // which fixes the order as report, listeners, clearing.
    _logic->BattleEndEvent.Add(this, [&](DigPlayer* master, const std::vector<DigPlayer*>& robots) {
        levelSeenByListener = GameSys::Instance()->CurHardLvId();
        rowsSeenByListener = _logic->BattleRankingSys().PlayerRankingInfos().size();
        EXPECT_EQ(master, _master);
        EXPECT_EQ(robots.size(), 3u);
        EXPECT_FALSE(master->IsWork);
    });
    engine::LogCapture log;
    for (int i = 0; i < 600 && !_logic->HasEnded(); ++i) {
        _engine->Step();
    }
    ASSERT_TRUE(_logic->HasEnded());
    EXPECT_EQ(log.Count("游戏结束"), 1);
    EXPECT_GT(levelSeenByListener, before);  // first place raises the difficulty
    EXPECT_EQ(rowsSeenByListener, 4u);
    EXPECT_TRUE(_logic->BattleRankingSys().PlayerRankingInfos().empty());
    EXPECT_FALSE(skins.IsTempSkinIdExist());
    for (DigPlayer* robot : _logic->RobotList) {
        EXPECT_FALSE(robot->IsWork);
    }
}

TEST_F(BattleLogicTest, MasterIdInsideTheRobotRangeIsRefused) {
    engine::LogCapture log;
    Build(/*masterPId=*/1);
    // At 60 frames a second this is two seconds, beyond the one-second wait before spawning, so an
    // empty robot list means refusal and not just an early look.
    _engine->RunFrames(120);
    EXPECT_TRUE(_logic->IsRefused());
    EXPECT_TRUE(_logic->RobotList.empty());
    EXPECT_TRUE(log.Contains("battle scene refused: the master's PId 1 collides"));
}

TEST_F(BattleLogicTest, NonPositiveLengthFallsBackToTheDefault) {
    engine::LogCapture log;
    Build(1000, 0.0f);
    RunUntilBegun();
    EXPECT_TRUE(log.Contains("battle length 0 s is not a positive number"));
    EXPECT_FLOAT_EQ(_logic->BattleDuration(), BattleLogic::kDefaultBattleSeconds);
    // A length of zero taken literally would be over as soon as the battle began.
    EXPECT_FALSE(_logic->HasEnded());
    EXPECT_EQ(_logic->BattleRankingSys().GetMasterRanking(), 1);
    // A length without end would never report either.
    for (const float odd :
         {-3.0f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
        // NaN needs a case of its own: each ordered comparison with it is false, so a plain "less
        // than or equal to zero" test would let it through.
        EXPECT_EQ(BattleLogic::PlayableSeconds(odd), BattleLogic::kDefaultBattleSeconds) << odd;
    }
    // Short but positive lengths are kept as given and not raised to some minimum.
    EXPECT_EQ(BattleLogic::PlayableSeconds(0.5f), 0.5f);
}

TEST_F(BattleLogicTest, InstanceIsClearedWhenTheSceneGoes) {
    Build();
    _engine->Step();
    ASSERT_EQ(BattleLogic::Instance(), _logic);
    engine::Destroy(&_logic->GetGameObject());
    // Destruction takes effect during a step, so the instance is checked only after one has run.
    _engine->Step();
    EXPECT_EQ(BattleLogic::Instance(), nullptr);
}

}  // namespace
}  // namespace game

namespace game {
namespace {

TEST(RankingTitle, EntriesOfOnePlaceMergeAndOtherPlacesGetTheDefault) {
    engine::Engine eng;
    // Place 1 appears twice with another place between, so the merge cannot depend on the entries
    // being neighbours.
    const RankingTitle title("keep going", {{1, {"a", "b"}}, {2, {"second"}}, {1, {"c", "d"}}});
    std::set<std::string> seen;
    // Titles are drawn at random. With four equally likely ones, the chance of missing a given
    // title in 400 draws is 0.75 to the power of 400, about 1e-50.
    for (int i = 0; i < 400; ++i) {
        seen.insert(title.ShowTitle(1));
    }
    EXPECT_EQ(seen, (std::set<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(title.ShowTitle(2), "second");
    // Neither 7 nor 0 has an entry, so both fall back to the default instead of failing the
    // lookup.
    EXPECT_EQ(title.ShowTitle(7), "keep going");
    EXPECT_EQ(title.ShowTitle(0), "keep going");
}

TEST_F(BattleLogicTest, EndWindowReportsThePlaceFromTheCompleteRanking) {
    Build();
    auto* wnd = engine::GameObject::Create("UIBattleEndWnd")->AddComponent<UIBattleEndWnd>();
    wnd->DefaultTitleContent = "default";
    // Only second place has a title of its own, so any other computed place would show "default".
    wnd->TitleContents = {{2, {"runner-up"}}};
    std::vector<int> reported;
    GameSys::Instance()->BattleEndEvent.Add(this,
                                            [&](int32_t place) { reported.push_back(place); });
    RunUntilBegun();
    EXPECT_FALSE(wnd->IsOpen());
    // With 300 for robot 1, 100 for the master and nothing given to the other two, the master
    // comes second.
    _logic->RobotList[1]->DoCheatExp(300);  // one robot ahead of the master
    _master->DoCheatExp(100);
    for (int i = 0; i < 600 && !_logic->HasEnded(); ++i) {
        _engine->Step();
    }
    ASSERT_TRUE(wnd->IsOpen());
    // The whole list is compared, so a second report of the same place would fail as well.
    ASSERT_EQ(reported, std::vector<int>{2});
    EXPECT_EQ(wnd->MasterPlace(), 2);
    EXPECT_EQ(wnd->Title(), "runner-up");
    // The window still has all four rows after the end, although the controller empties its own
    // ranking then.
    ASSERT_EQ(wnd->Rows().size(), 4u);
    EXPECT_EQ(wnd->Rows()[0].Score, 300);
    EXPECT_TRUE(wnd->Rows()[1].IsMaster);
    EXPECT_EQ(wnd->Rows()[1].Place, 2);
}

}  // namespace
}  // namespace game
