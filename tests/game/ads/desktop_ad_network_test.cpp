// The desktop ad network: the placeholder's countdown, close and skip buttons, the reward sent
// from the network's worker thread before the close can be, the not-ready chance, interstitials,
// and whole showings through the ad manager.
#include "game/ads/DesktopAdNetwork.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/ads/AdMgr.h"
#include "game/ads/DesktopAdView.h"
#include "game/ads/TopOnSdk.h"
#include "game/ui/Strings.h"
#include "tests/game/ads/AdTestSupport.h"
#include "tests/support/WaitFor.h"

namespace game {
namespace {

constexpr float kCountdown = 2.0f;

// Keeps the thread beside the event, because the tests check where a report came from as well as
// its place in the order.
struct Report {
    RewardedVideoEvent Event;
    std::thread::id Thread;
};

class DesktopAdNetworkTest : public ::testing::Test {
protected:
    void SetUp() override {
        adtest::ForgetAdState();
        _engine = std::make_unique<engine::Engine>();
        // A not-ready chance of 0 makes loads succeed, so tests that are not about failure do not
        // depend on the random draws. The fixed seed makes those draws repeatable.
        _network = std::make_shared<DesktopAdNetwork>(
            DesktopAdSettings{.CountdownSeconds = kCountdown, .NotReadyChance = 0.0, .Seed = 7});
        _network->SetRewardedVideoListener([this](RewardedVideoEvent event, const std::string&) {
            // Reports arrive from both the main thread and the network's worker, so access to the
            // list goes through the mutex.
            std::lock_guard lock(_mutex);
            _reports.push_back({event, std::this_thread::get_id()});
        });
        std::atomic<bool> started = false;
        _network->Init("a0000000000000", "key", [&](bool ok, const std::string&) { started = ok; });
        // The start answer comes from the worker and writes to a local variable by reference, so
        // setup waits for it before returning.
        ASSERT_TRUE(testing_support::WaitFor([&] { return started.load(); }));
    }
    void TearDown() override {
        _network.reset();
        _engine.reset();
        adtest::ForgetAdState();
    }

    // Returns a copy taken under the lock. Callers can loop over it while the worker is still
    // adding reports.
    std::vector<Report> Reports() {
        std::lock_guard lock(_mutex);
        return _reports;
    }
    bool Reported(RewardedVideoEvent event) {
        for (const Report& r : Reports()) {
            if (r.Event == event) {
                return true;
            }
        }
        return false;
    }
    // Looks the view up by its canvas name on each call and gives null once it is gone. Tests ask
    // again after stepping frames instead of holding a pointer that may have gone stale.
    DesktopAdView* View() {
        engine::GameObject* canvas = engine::Find(DesktopAdNetwork::kCanvasName);
        return canvas != nullptr ? canvas->GetComponent<DesktopAdView>() : nullptr;
    }
    engine::ui::Button* ButtonNamed(const char* name) {
        engine::GameObject* object = engine::Find(name);
        // Null covers both a missing object and an object without a button.
        return object != nullptr ? object->GetComponent<engine::ui::Button>() : nullptr;
    }
    // Steps frames until the close button wakes (the worker's reward arrived).
    bool RunUntilClosable() {
        // The reward arrives from a worker thread in real time, so a fixed number of frames could
        // finish before it does. Frames are stepped until the view allows closing or the wait
        // gives up.
        return testing_support::WaitFor([&] {
            _engine->Step();
            return View() != nullptr && View()->CanClose();
        });
    }
    void LoadAndShow() {
        _network->LoadRewardedVideo("rv", {});
        // A load settles within the call, so readiness can be checked without running a frame.
        ASSERT_TRUE(_network->HasRewardedVideo("rv"));
        _network->ShowRewardedVideo("rv");
        ASSERT_NE(View(), nullptr);
    }

    std::unique_ptr<engine::Engine> _engine;
    std::shared_ptr<DesktopAdNetwork> _network;
    std::mutex _mutex;
    std::vector<Report> _reports;
};

TEST_F(DesktopAdNetworkTest, CloseWakesAfterTheCountdownAndTheRewardFromTheWorker) {
    LoadAndShow();
    EXPECT_FALSE(_network->HasRewardedVideo("rv")) << "a video plays once";
    _engine->Step();
    EXPECT_EQ(ButtonNamed(DesktopAdView::kCloseButtonName), nullptr) << "no way out but skip yet";
    EXPECT_EQ(View()->GetGameObject().Name(), DesktopAdNetwork::kCanvasName);

    // The countdown still has time left here, so no reward may have been reported yet.
    _engine->RunSeconds(kCountdown - 0.5);
    EXPECT_FALSE(Reported(RewardedVideoEvent::Reward));
    ASSERT_TRUE(RunUntilClosable());
    // The close button is looked up one frame after the view allows closing, which gives the view
    // a frame to swap its buttons.
    _engine->Step();
    engine::ui::Button* close = ButtonNamed(DesktopAdView::kCloseButtonName);
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(ButtonNamed(DesktopAdView::kSkipButtonName), nullptr);
    // Raises the click handler directly, so the test needs no pointer input or layout position.
    close->OnClick.Raise();
    _engine->Step();
    EXPECT_EQ(View(), nullptr);

    const auto reports = Reports();
    std::vector<RewardedVideoEvent> order;
    for (const Report& r : reports) {
        order.push_back(r.Event);
        const bool fromWorker = r.Thread != std::this_thread::get_id();
        // Comparing the two truth values checks both directions: the reward must come from the
        // worker, and the other reports must not.
        EXPECT_EQ(fromWorker, r.Event == RewardedVideoEvent::Reward)
            << RewardedVideoEventName(r.Event);
    }
    // The video's end comes before the reward, and the close comes last. An early close would make
    // the ad manager fall back on its late-reward wait.
    EXPECT_EQ(order, (std::vector<RewardedVideoEvent>{
                         RewardedVideoEvent::Loaded, RewardedVideoEvent::PlayStart,
                         RewardedVideoEvent::PlayEnd, RewardedVideoEvent::Reward,
                         RewardedVideoEvent::Closed}));
}

TEST_F(DesktopAdNetworkTest, SkippingEarlyClosesWithoutReward) {
    LoadAndShow();
    _engine->RunSeconds(kCountdown / 2);
    engine::ui::Button* skip = ButtonNamed(DesktopAdView::kSkipButtonName);
    ASSERT_NE(skip, nullptr);
    skip->OnClick.Raise();
    // One second was played before the skip and two more follow, which passes the 2 second
    // countdown. A countdown still running after the skip would have sent its reward by now.
    _engine->RunSeconds(kCountdown);
    EXPECT_EQ(View(), nullptr);
    EXPECT_TRUE(Reported(RewardedVideoEvent::Closed));
    EXPECT_FALSE(Reported(RewardedVideoEvent::Reward));
}

TEST_F(DesktopAdNetworkTest, CountdownIsShownInThePlayersLanguage) {
    LoadAndShow();
    _engine->Step();
    engine::GameObject* text = engine::Find("DesktopAdCountdownText");
    ASSERT_NE(text, nullptr);
    // One frame into the 2 second countdown the text must still read 2, not have dropped to 1
    // already.
    EXPECT_EQ(text->GetComponent<engine::ui::Text>()->Content,
              Strings::Instance().Format("Ad.Countdown", 2));
    ASSERT_TRUE(RunUntilClosable());
    _engine->Step();
    // The same text object is reused for the final message, so the pointer found earlier still
    // applies while the view is up.
    EXPECT_EQ(text->GetComponent<engine::ui::Text>()->Content, Tr("Ad.RewardEarned"));
}

TEST_F(DesktopAdNetworkTest, ShowingSurvivesASceneLoadAndATakenDownViewClosesUnpaid) {
    LoadAndShow();
    _engine->Scenes().RegisterBuilder("Elsewhere", [] {});
    ASSERT_TRUE(_engine->Scenes().RequestLoad("Elsewhere"));
    _engine->Step();
    _engine->Step();
    ASSERT_NE(View(), nullptr);
    // Destroying the canvas object bypasses both the close and skip buttons. The network still has
    // to report the close, or a caller would be left waiting for the end of the showing.
    engine::Destroy(&View()->GetGameObject());
    _engine->Step();
    EXPECT_TRUE(Reported(RewardedVideoEvent::Closed));
    EXPECT_FALSE(Reported(RewardedVideoEvent::Reward));
    EXPECT_FALSE(_network->IsShowing());
}

TEST_F(DesktopAdNetworkTest, NotReadyChanceLeavesNothingToShow) {
    _network->SetNotReadyChance(1.0);
    _network->LoadRewardedVideo("rv", {});
    EXPECT_FALSE(_network->HasRewardedVideo("rv"));
    EXPECT_EQ(_network->RewardedVideoStatus("rv"), R"({"isLoading":false,"isReady":false})");
    EXPECT_FALSE(_network->HasInterstitial("in"));
    // Showing without a loaded video opens no view and reports a playback failure, separate from
    // the load failure reported earlier.
    _network->ShowRewardedVideo("rv");
    EXPECT_EQ(View(), nullptr);
    EXPECT_TRUE(Reported(RewardedVideoEvent::LoadFailed));
    EXPECT_TRUE(Reported(RewardedVideoEvent::PlayFailed));

    // Half the loads fail with this seed's draws, but not all and not none.
    _network->SetNotReadyChance(0.5);
    int ready = 0;
    for (int i = 0; i < 200; ++i) {
        // Nothing is shown between loads, so each load has to replace the result of the one
        // before. If a ready video survived a failed load, the count would climb close to 200.
        _network->LoadRewardedVideo("rv", {});
        ready += _network->HasRewardedVideo("rv") ? 1 : 0;
    }
    // With 200 draws at one half, about 100 successes are expected with a standard deviation near
    // 7. The bounds of 60 and 140 are therefore more than five deviations away.
    EXPECT_GT(ready, 60);
    EXPECT_LT(ready, 140);
}

TEST_F(DesktopAdNetworkTest, InterstitialClosesAtOnceAndReportsNoRewardedEvents) {
    ASSERT_TRUE(_network->HasInterstitial("in"));
    _network->ShowInterstitial("in");
    ASSERT_NE(View(), nullptr);
    // An interstitial has no countdown or reward to wait for, so it can be closed before a single
    // frame has run.
    EXPECT_TRUE(View()->CanClose());
    EXPECT_FALSE(_network->HasInterstitial("in")) << "one at a time";
    ButtonNamed(DesktopAdView::kCloseButtonName)->OnClick.Raise();
    _engine->Step();
    EXPECT_EQ(View(), nullptr);
    // Even the close goes unreported, because the listener is for rewarded videos and would
    // otherwise take it for the end of one.
    EXPECT_TRUE(Reports().empty());
}

// The program's whole chain: manager, adapter, desktop network and its view.
class DesktopAdThroughManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        adtest::ForgetAdState();
        _engine = std::make_unique<engine::Engine>();
        _network = std::make_shared<DesktopAdNetwork>(
            DesktopAdSettings{.CountdownSeconds = kCountdown, .NotReadyChance = 0.0, .Seed = 1});
        TopOnSdk::Instance().UseNetwork(_network);
        _mgr = &AdMgr::Instance();
        // Started (from the worker), then the background loader's first load.
        ASSERT_TRUE(testing_support::WaitFor([&] {
            _engine->Step();
            return _mgr->CheckAdIsOk(AdType::RewardVideo);
        }));
    }
    void TearDown() override {
        _engine.reset();
        adtest::ForgetAdState();
    }
    DesktopAdView* View() {
        engine::GameObject* canvas = engine::Find(DesktopAdNetwork::kCanvasName);
        return canvas != nullptr ? canvas->GetComponent<DesktopAdView>() : nullptr;
    }
    int Show() {
        _mgr->ShowAd(
            AdType::RewardVideo, "",
            [this](const AdSessionResult& result) {
                ++_results;
                // Holds only the latest result, so tests read it together with the count to know
                // which showing it belongs to.
                _paid = result.IsRewardEfftive;
            },
            "tag");
        return _results;
    }

    std::unique_ptr<engine::Engine> _engine;
    std::shared_ptr<DesktopAdNetwork> _network;
    AdMgr* _mgr = nullptr;
    int _results = 0;
    bool _paid = false;
};

TEST_F(DesktopAdThroughManagerTest, WatchedToTheEndPaysOnceSkippedPaysNothing) {
    Show();
    ASSERT_TRUE(testing_support::WaitFor([&] {
        _engine->Step();
        return View() != nullptr && View()->CanClose();
    }));
    // Calls the view directly. The reward has already arrived, so the result follows within a few
    // frames, without the late-reward wait.
    View()->Close();
    _engine->RunSeconds(0.1);
    EXPECT_EQ(_results, 1);
    EXPECT_TRUE(_paid);

    ASSERT_TRUE(testing_support::WaitFor([&] {
        _engine->Step();
        return _mgr->CheckAdIsOk(AdType::RewardVideo);
    })) << "the next video is loaded in the background";
    Show();
    _engine->RunSeconds(0.5);
    ASSERT_NE(View(), nullptr);
    View()->Skip();
    // A skipped video closes without a reward, and the adapter holds that result back until the
    // late-reward wait ends.
    _engine->RunSeconds(TopOnSdk::kLateRewardSeconds + 0.1);
    EXPECT_EQ(_results, 2);
    EXPECT_FALSE(_paid);
    // The lifetime count includes the skipped showing as well as the paid one.
    EXPECT_EQ(_mgr->AllRVFinishedCnt, 2);
}

}  // namespace
}  // namespace game
