// Ad manager over a scripted network: the not-ready path, one result per showing whatever the
// network reports and in which order, counters and their keys, background loading, time-outs,
// the thread hand-over, the daily cap on the trusted day and 32-bit times past 2038.
#include "game/ads/AdMgr.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/prefs/PrefStore.h"
#include "game/ads/AdBridges.h"
#include "game/ads/TopOnSdk.h"
#include "tests/game/ads/AdTestSupport.h"

namespace game {
namespace {

using adtest::FakeAdNetwork;
using std::chrono::days;
using std::chrono::local_days;
using std::chrono::seconds;
using std::chrono::year_month_day;

// Builds a local date and time without any time zone conversion. The default hour is noon, well
// away from midnight, so only tests that pass an hour touch the edge of a day.
LocalDateTime At(int y, unsigned m, unsigned d, int hour = 12) {
    return local_days{
               year_month_day{std::chrono::year(y), std::chrono::month(m), std::chrono::day(d)}} +
           std::chrono::hours(hour);
}

// What one showing's handler saw.
struct Outcome {
    int Calls = 0;
    AdSessionResult Last;
    std::thread::id Thread;
};

class AdMgrTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Stored keys are cleared before the run starts, so the manager cannot pick up counters
        // left by an earlier test.
        adtest::ForgetAdState();
        StartRun();
    }
    void TearDown() override {
        // The engine goes first, so anything stored while it shuts down is deleted as well.
        _engine.reset();
        adtest::ForgetAdState();
    }

    // A fresh run: engine, scripted network, manager on a fixed clock, network started.
    void StartRun() {
        // The old engine is destroyed before the new one is built. Assigning directly would
        // construct the new engine while the old one was still alive. Stored keys are left alone
        // here, which lets a test restart the run and read back what was saved.
        _engine.reset();
        _engine = std::make_unique<engine::Engine>();
        _network = std::make_shared<FakeAdNetwork>();
        TopOnSdk::Instance().UseNetwork(_network);
        _mgr = &AdMgr::Instance();
        // The clock functions read the fixture's fields on each call, so a test moves time simply
        // by changing `_nowSec` or `_today`.
        _mgr->SetClock({[this] { return _nowSec; }, [this] { return _today; }});
        _network->FinishInit(true);
        // The network's answer comes from a worker thread and takes effect on the next frame.
        // Without this step the adapter would still count as not started.
        _engine->Step();
    }

    // Asks for a rewarded video; the outcome lands in `_outcomes[index]`.
    bool Show() {
        // The slot is created before the request because the handler may run inside ShowAd. The
        // handler keeps an index rather than a reference, since a later showing can make the
        // vector reallocate and move its elements.
        const std::size_t index = _outcomes.size();
        _outcomes.emplace_back();
        return _mgr->ShowAd(
            AdType::RewardVideo, "",
            [this, index](const AdSessionResult& result) {
                Outcome& outcome = _outcomes[index];
                ++outcome.Calls;
                outcome.Last = result;
                outcome.Thread = std::this_thread::get_id();
            },
            "tag");
    }
    void Raise(RewardedVideoEvent event) {
        // The worker is joined before the frame runs, so the event is already queued when the step
        // handles it. Tests that need several events within one frame call the network directly
        // instead.
        _network->RaiseFromWorker(event);
        _engine->Step();
    }
    // The extra tenth of a second carries the run clearly past the end of the wait instead of
    // stopping on its boundary.
    void PassLateRewardWait() { _engine->RunSeconds(TopOnSdk::kLateRewardSeconds + 0.1); }

    std::unique_ptr<engine::Engine> _engine;
    std::shared_ptr<FakeAdNetwork> _network;
    AdMgr* _mgr = nullptr;
    int64_t _nowSec = 1'800'000'000;
    LocalDateTime _today = At(2026, 1, 5);
    std::vector<Outcome> _outcomes;
};

TEST_F(AdMgrTest, NotReadyAnswersAtOnceWithoutRewardAndCountsNothing) {
    _network->RewardedReady = false;
    EXPECT_FALSE(Show()) << "nothing was handed to the network";
    ASSERT_EQ(_outcomes[0].Calls, 1) << "called before ShowAd returned";
    EXPECT_FALSE(_outcomes[0].Last.IsRewardEfftive);
    EXPECT_FALSE(_outcomes[0].Last.IsError);
    EXPECT_EQ(_outcomes[0].Last.AdType, AdType::RewardVideo);
    EXPECT_EQ(_network->Shows, 0);
    // Another second of frames shows that no second answer follows the immediate one.
    _engine->RunSeconds(1.0);
    EXPECT_EQ(_outcomes[0].Calls, 1);
    EXPECT_EQ(_mgr->TodayRVFinishedCnt, 0);
    EXPECT_EQ(_mgr->AllRVFinishedCnt, 0);
    // The time of the last ad must stay unset too, so a refused request does not look like a
    // recent showing.
    EXPECT_FALSE(engine::PrefStore::Default().HasKey(AdMgr::LastRVAdTSSKey));
}

TEST_F(AdMgrTest, NetworkNotStartedIsNotReady) {
    _engine.reset();
    _engine = std::make_unique<engine::Engine>();
    _network = std::make_shared<FakeAdNetwork>();
    TopOnSdk::Instance().UseNetwork(_network);
    _mgr = &AdMgr::Instance();
    // The fake reports a rewarded video as ready by default, so the refusals below come from the
    // failed start alone. The run is set up by hand because StartRun would finish the start
    // successfully.
    _network->FinishInit(false, "no network");
    _engine->Step();
    EXPECT_FALSE(TopOnSdk::Instance().SdkIsActive);
    EXPECT_FALSE(_mgr->CheckAdIsOk(AdType::RewardVideo));
    EXPECT_FALSE(Show());
    EXPECT_EQ(_outcomes[0].Calls, 1);
    EXPECT_FALSE(_outcomes[0].Last.IsRewardEfftive);
    EXPECT_EQ(_network->Shows, 0);
}

// Steps: S ask for a showing, s started, r reward, c closed, f playback failed, e ended,
// w wait out the late-reward grace. Expected, per showing asked: P paid, U unpaid, E error.
struct OrderCase {
    const char* Steps;
    // Holds one letter for each S in Steps, in the order the showings were asked for.
    const char* Expected;
};

class AdMgrOrderTest : public AdMgrTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(AdMgrOrderTest, EveryShowingGetsExactlyOneResultAndAtMostOneReward) {
    const OrderCase& c = GetParam();
    int handedOver = 0;
    for (const char* step = c.Steps; *step != '\0'; ++step) {
        switch (*step) {
            case 'S':
                // A refused request still gets an outcome slot but is not added here, so the final
                // count can tell requests from showings that reached the network.
                handedOver += Show() ? 1 : 0;
                break;
            case 's':
                // Each letter is followed by a frame of its own, so these cases test the order of
                // reports across frames rather than within one.
                Raise(RewardedVideoEvent::PlayStart);
                break;
            case 'r':
                Raise(RewardedVideoEvent::Reward);
                break;
            case 'c':
                Raise(RewardedVideoEvent::Closed);
                break;
            case 'f':
                Raise(RewardedVideoEvent::PlayFailed);
                break;
            case 'e':
                Raise(RewardedVideoEvent::PlayEnd);
                break;
            case 'w':
                PassLateRewardWait();
                break;
            default:
                break;
        }
    }
    // A close without a reward is answered only once the late-reward wait is over. Without this, a
    // case such as "Ssc" would end with no result.
    PassLateRewardWait();
    const std::string expected = c.Expected;
    // Stops the test on a mismatch, which keeps the indexing below within both sequences.
    ASSERT_EQ(_outcomes.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("showing " + std::to_string(i));
        EXPECT_EQ(_outcomes[i].Calls, 1);
        EXPECT_EQ(_outcomes[i].Last.IsRewardEfftive, expected[i] == 'P');
        EXPECT_EQ(_outcomes[i].Last.IsError, expected[i] == 'E');
    }
    // Paid, unpaid and failed showings all count. For "SSsrc" there are two outcomes but only one
    // showing was handed over, so the expected total is 1.
    EXPECT_EQ(_mgr->AllRVFinishedCnt, handedOver) << "every handed-over showing counts once";
    EXPECT_FALSE(TopOnSdk::Instance().HasPendingShowing());
}

// In "Sscr" the close starts the wait and the reward lands inside it, so the showing is paid. In
// "Sscwr" the wait has already ended unpaid, and the late reward changes nothing. In "Ssrfc" the
// failure outranks the reward already granted, and the result is an error.
INSTANTIATE_TEST_SUITE_P(
    NetworkReports, AdMgrOrderTest,
    ::testing::Values(OrderCase{"Sserc", "P"},     // the usual order
                      OrderCase{"Ssc", "U"},       // closed early
                      OrderCase{"Sscr", "P"},      // reward reported just after the close
                      OrderCase{"Sscwr", "U"},     // ...or too late to count
                      OrderCase{"Ssrcc", "P"},     // closed twice
                      OrderCase{"Ssrrc", "P"},     // rewarded twice
                      OrderCase{"Sscc", "U"},      // unpaid, closed twice
                      OrderCase{"Ssfc", "E"},      // failed, then closed
                      OrderCase{"Ssrfc", "E"},     // failed after the reward
                      OrderCase{"SsrcSsc", "PU"},  // the reward flag does not carry over
                      OrderCase{"SsrcSc", "PU"},   // nor to a close without a start
                      OrderCase{"Ssrcrc", "P"},    // stray reports after the outcome
                      OrderCase{"SSsrc", "PE"},    // a second request is refused once
                      OrderCase{"rcSsrc", "P"}));  // reports before any request

TEST_F(AdMgrTest, HandlersRunOnlyOnTheMainThreadOnTheNextFrame) {
    const auto mainThread = std::this_thread::get_id();
    ASSERT_TRUE(Show());
    // Three events are raised with no frame between them, so they must wait in a queue and keep
    // their order. The single step below handles them all, and since the reward comes before the
    // close, the result needs no late-reward wait.
    _network->RaiseFromWorker(RewardedVideoEvent::PlayStart);
    _network->RaiseFromWorker(RewardedVideoEvent::Reward);
    _network->RaiseFromWorker(RewardedVideoEvent::Closed);
    EXPECT_EQ(_outcomes[0].Calls, 0) << "nothing runs on the network's thread";
    // The adapter's own flag must also be untouched until the frame runs, not just the handler.
    EXPECT_FALSE(TopOnSdk::Instance().isReward);
    _engine->Step();
    ASSERT_EQ(_outcomes[0].Calls, 1);
    EXPECT_EQ(_outcomes[0].Thread, mainThread);
    EXPECT_TRUE(_outcomes[0].Last.IsRewardEfftive);
}

TEST_F(AdMgrTest, StartUpAnswerReachesTheMainThreadWithTheFlagAlreadySet) {
    _engine.reset();
    _engine = std::make_unique<engine::Engine>();
    _network = std::make_shared<FakeAdNetwork>();
    TopOnSdk& sdk = TopOnSdk::Instance();
    sdk.UseNetwork(_network);
    int calls = 0;
    bool activeInCallback = false;
    std::thread::id callbackThread;
    // The callback records what it sees at the moment it runs. Reading the flag only afterwards
    // could not show that it was set before the callback was made.
    sdk.Init([&](bool ok, const std::string&) {
        ++calls;
        activeInCallback = ok && sdk.SdkIsActive;
        callbackThread = std::this_thread::get_id();
    });
    // The fake holds a single start listener, so this answers the most recent Init call.
    _network->FinishInit(true);
    EXPECT_FALSE(sdk.SdkIsActive) << "not touched from the network's thread";
    EXPECT_EQ(calls, 0);
    _engine->Step();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(activeInCallback);
    EXPECT_EQ(callbackThread, std::this_thread::get_id());
}

TEST_F(AdMgrTest, EndedShowingsAreCountedAndStored) {
    ASSERT_TRUE(Show());
    Raise(RewardedVideoEvent::PlayStart);
    Raise(RewardedVideoEvent::PlayFailed);  // a failed video counts too
    // The clock moves between the two showings so that the stored time can be matched to the
    // second one rather than the first.
    _nowSec += 100;
    ASSERT_TRUE(Show());
    Raise(RewardedVideoEvent::PlayStart);
    Raise(RewardedVideoEvent::Reward);
    Raise(RewardedVideoEvent::Closed);
    EXPECT_EQ(_mgr->TodayRVFinishedCnt, 2);
    EXPECT_EQ(_mgr->AllRVFinishedCnt, 2);
    EXPECT_EQ(_mgr->LastRVAdTSS(), _nowSec);
    _nowSec += 30;
    EXPECT_EQ(_mgr->SinceLastRVAdElapsedTime(), 30);

    // What a fresh process reads back.
    _engine.reset();
    // Closing the default store after the engine is gone means the counters below have to come
    // from what was saved, not from objects still in memory.
    engine::PrefStore::CloseDefault();
    StartRun();
    EXPECT_EQ(_mgr->TodayRVFinishedCnt, 2);
    EXPECT_EQ(_mgr->AllRVFinishedCnt, 2);
    _mgr->ResetTodayRvFinishedCnt();
    EXPECT_EQ(_mgr->TodayRVFinishedCnt, 0);
    // The fallback of -1 tells a stored zero apart from a missing key.
    EXPECT_EQ(engine::PrefStore::Default().GetInt(AdMgr::TodayRVFinishedCntKey, -1), 0);
    // Resetting the day's count must leave the lifetime count alone.
    EXPECT_EQ(_mgr->AllRVFinishedCnt, 2);
}

TEST_F(AdMgrTest, StoredTimesPast2038ReadUnsigned) {
    _mgr->SetLastRVAdTSS(3'000'000'000);  // 2065: above the signed 32-bit range
    // The store holds signed 32-bit integers, so the value wraps: 3,000,000,000 - 4,294,967,296 =
    // -1,294,967,296. Reading it back as unsigned restores the original number.
    EXPECT_EQ(engine::PrefStore::Default().GetInt(AdMgr::LastRVAdTSSKey), -1'294'967'296);
    EXPECT_EQ(_mgr->LastRVAdTSS(), 3'000'000'000);
    _nowSec = 3'000'000'042;
    EXPECT_EQ(_mgr->SinceLastRVAdElapsedTime(), 42);
    _nowSec = 10;  // a clock before the stored time: never negative
    // The plain difference would be 10 - 3,000,000,000, which is clamped to 0.
    EXPECT_EQ(_mgr->SinceLastRVAdElapsedTime(), 0);
}

TEST_F(AdMgrTest, ShowingThatNeverStartsOrNeverClosesTimesOut) {
    ASSERT_TRUE(Show());
    // Stops one second short of the start time-out. The next two seconds end one second past it,
    // so the limit is checked from both sides.
    _engine->RunSeconds(TopOnSdk::kStartTimeoutSeconds - 1.0);
    EXPECT_EQ(_outcomes[0].Calls, 0);
    _engine->RunSeconds(2.0);
    ASSERT_EQ(_outcomes[0].Calls, 1);
    EXPECT_TRUE(_outcomes[0].Last.IsError);

    ASSERT_TRUE(Show()) << "the next request is not blocked by the lost one";
    Raise(RewardedVideoEvent::PlayStart);
    // Longer frames let the play time-out pass in fewer steps. The setting stays in force for the
    // rest of the test.
    _engine->SetFrameSeconds(0.25);
    _engine->RunSeconds(TopOnSdk::kPlayTimeoutSeconds + 1.0);
    ASSERT_EQ(_outcomes[1].Calls, 1);
    EXPECT_TRUE(_outcomes[1].Last.IsError);
    // This showing has already been answered with an error, so the reward and close find nothing
    // pending and must not add a second call.
    Raise(RewardedVideoEvent::Reward);  // the network wakes up late: nobody is paid
    Raise(RewardedVideoEvent::Closed);
    PassLateRewardWait();
    EXPECT_EQ(_outcomes[1].Calls, 1);
    EXPECT_FALSE(_outcomes[1].Last.IsRewardEfftive);

    ASSERT_TRUE(Show());
    Raise(RewardedVideoEvent::PlayStart);
    Raise(RewardedVideoEvent::Reward);  // granted, but the close never comes
    // Unlike a reported failure, a time-out after a reward still pays. The reward was already
    // recorded, and only the close is lost.
    _engine->RunSeconds(TopOnSdk::kPlayTimeoutSeconds + 1.0);
    ASSERT_EQ(_outcomes[2].Calls, 1);
    EXPECT_TRUE(_outcomes[2].Last.IsRewardEfftive) << "a granted reward is owed";
    EXPECT_FALSE(_outcomes[2].Last.IsError);
}

TEST_F(AdMgrTest, BackgroundLoadingKeepsAVideoComingOnRealTime) {
    _network->RewardedReady = false;
    // With the time scale at 0, scaled time stands still, so only a loader that counts real time
    // can make progress.
    _engine->GetTime().TimeScale = 0.0f;  // a frozen game still loads
    _engine->RunSeconds(3.5);
    // At least three loads in 3.5 seconds means the loader asks about once a second while no video
    // is ready.
    EXPECT_GE(_network->Loads, 3);
    const int before = _network->Loads;
    // Here the network itself says a load is running, and the loader has to respect that even
    // though no video is ready.
    _network->Status = R"({"isLoading": true, "isReady": false})";
    _engine->RunSeconds(2.5);
    EXPECT_EQ(_network->Loads, before) << "a load in progress is not asked again";
    _network->Status = "not json";
    _engine->RunSeconds(1.5);
    EXPECT_GT(_network->Loads, before) << "an unreadable status loads anyway";
    const int ready = _network->Loads;
    _network->Status.clear();
    _network->RewardedReady = true;
    _engine->RunSeconds(2.5);
    EXPECT_EQ(_network->Loads, ready) << "nothing is loaded while a video is ready";
}

TEST_F(AdMgrTest, InterstitialsShowOnlyWhenReadyAndNeverCallTheHandler) {
    int calls = 0;
    auto handler = [&](const AdSessionResult&) { ++calls; };
    // The fake's rewarded video is ready at this point, so the refusal shows that interstitial
    // readiness is asked for separately.
    EXPECT_FALSE(_mgr->CheckAdIsOk(AdType::Interstitial));
    EXPECT_FALSE(_mgr->ShowAd(AdType::Interstitial, "", handler));
    _network->InterstitialReady = true;
    // The return value says the interstitial was handed to the network. It does not promise a call
    // to the handler, which stays silent even for an accepted showing.
    EXPECT_TRUE(_mgr->ShowAd(AdType::Interstitial, "", handler));
    EXPECT_EQ(_network->InterstitialShows, 1);
    EXPECT_FALSE(_mgr->ShowAd(AdType::Banner, "", handler));
    EXPECT_FALSE(_mgr->CheckAdIsOk(AdType::None));
    _engine->RunSeconds(1.0);
    EXPECT_EQ(calls, 0);
}

TEST_F(AdMgrTest, DailyCapIsReachedAt66) {
    // Starting at 64 puts both sides of the limit within two additions: 65 is still below the cap
    // and 66 reaches it.
    _mgr->SetTodayWatchAdCnt(64);
    _mgr->AddTodayWatchAdCnt();
    EXPECT_EQ(_mgr->TodayWatchAdCnt(), 65);
    EXPECT_FALSE(_mgr->HasBeenReachedDailyMaxWatchAdCnt());
    _mgr->AddTodayWatchAdCnt();
    EXPECT_EQ(_mgr->TodayWatchAdCnt(), 66);
    EXPECT_TRUE(_mgr->HasBeenReachedDailyMaxWatchAdCnt());
}

TEST_F(AdMgrTest, DayTextsHaveNoLeadingZerosAndParseBack) {
    EXPECT_EQ(AdMgr::DataTimeToDayStr(At(2026, 1, 5)), "2026-1-5");
    // An hour of 23 must not push the text on to the next day.
    EXPECT_EQ(AdMgr::DataTimeToDayStr(At(2026, 12, 31, 23)), "2026-12-31");
    EXPECT_EQ(AdMgr::ParseDayStr("2026-1-5"), (AdDay{2026, 1, 5}));
    EXPECT_EQ(AdMgr::ParseDayStr("2026-01-05"), (AdDay{2026, 1, 5}));
    // The list covers missing parts, months and days out of range, a date absent from the calendar
    // (30 February), trailing characters and a doubled separator. Parsing has to use the whole
    // text and then check the date itself.
    for (const char* bad :
         {"", "2026-1", "2026-13-1", "2026-2-30", "2026-1-5x", "x-1-5", "2026--1-5", "2026-0-1"}) {
        EXPECT_FALSE(AdMgr::ParseDayStr(bad).has_value()) << bad;
    }
}

struct CapResetCase {
    const char* Stored;  // nullptr: no stored day
    LocalDateTime Today;
    // True when the day's count should drop to 0. A first use expects false because the day is
    // only stored and the count is kept.
    bool Resets;
};

TEST_F(AdMgrTest, DailyCountRestartsOnlyWhenTheTrustedDayIsLater) {
    const CapResetCase cases[] = {
        {"2026-1-5", At(2026, 1, 5, 23), false},  // same day
        {"2026-1-5", At(2026, 1, 6, 0), true},    // after midnight
        {"2026-1-5", At(2026, 1, 4), false},      // the clock went back a day
        {"2026-10-5", At(2026, 9, 30), false},    // earlier, though its text differs
        {"2026-12-31", At(2027, 1, 1), true},     // a new year
        {"2026-9-30", At(2026, 10, 1), true},     // later, though its text sorts first
        {"garbage", At(2026, 1, 5), true},        // unreadable: a fresh count
        {nullptr, At(2026, 1, 5), false},         // first use: today is stored
    };
    auto& prefs = engine::PrefStore::Default();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Stored != nullptr ? c.Stored : "(none)");
        // Each round starts without a stored day. Otherwise the last case would find the day left
        // by the case before it.
        prefs.DeleteKey(AdMgr::TodayDateKey);
        if (c.Stored != nullptr) {
            prefs.SetString(AdMgr::TodayDateKey, c.Stored);
        }
        // 30 is simply a non-zero count, so a reset to 0 can be told from a count left alone.
        _mgr->SetTodayWatchAdCnt(30);
        _today = c.Today;
        EXPECT_EQ(_mgr->TryResetTodayWatchAdCnt(), c.Resets);
        EXPECT_EQ(_mgr->TodayWatchAdCnt(), c.Resets ? 0 : 30);
        if (c.Resets || c.Stored == nullptr) {
            EXPECT_EQ(_mgr->TodayDate(), AdMgr::DataTimeToDayStr(c.Today));
            // After a reset or a first use the stored day equals today, so a second call on the
            // same day has nothing to reset.
            EXPECT_FALSE(_mgr->TryResetTodayWatchAdCnt()) << "only once per day";
        } else {
            // A clock set back leaves the stored day as it was. With 2026-1-5 stored and the clock
            // on 2026-1-4, returning to the 5th is therefore not a later day and gives no fresh
            // count.
            EXPECT_EQ(_mgr->TodayDate(), c.Stored);
        }
    }
}

TEST_F(AdMgrTest, BridgesAndAdapterLiveOnTheirKeptObjects) {
    for (const char* name : {AdMgr::kObjectName, TopOnSdk::kObjectName, RVAdBridge::kObjectName,
                             INAdBridge::kObjectName}) {
        EXPECT_NE(engine::Find(name), nullptr) << name;
    }
    _engine->Scenes().RegisterBuilder("Somewhere", [] {});
    ASSERT_TRUE(_engine->Scenes().RequestLoad("Somewhere"));
    // The load is only requested above, and the frames that follow carry it out.
    _engine->Step();
    _engine->Step();
    // The same address after the load shows that the manager was kept rather than built again.
    EXPECT_EQ(&AdMgr::Instance(), _mgr) << "kept across scene loads";
    EXPECT_NE(_mgr->RvBridge(), nullptr);
}

}  // namespace
}  // namespace game
