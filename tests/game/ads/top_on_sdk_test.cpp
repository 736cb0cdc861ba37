// Ad network adapter: what each rewarded showing reports to analytics (and the first three
// completions ever), the game's sound muted while a video plays, settings taken from the
// build, and requests refused while one is pending.
#include "game/ads/TopOnSdk.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/prefs/PrefStore.h"
#include "game/platform/SdkMgr.h"
#include "game/ui/AudioService.h"
#include "tests/game/ads/AdTestSupport.h"

namespace game {
namespace {

using adtest::AdEventTrail;
using adtest::FakeAdNetwork;
using Trail = std::vector<std::string>;

// Runs the ad adapter against a fake network whose events are raised from a worker and followed by
// an engine step, which gives the adapter its turn on the game's side. SetUp installs the fake,
// starts the adapter and lets one step pass, so each test begins with start-up done. The adapter
// is a singleton that outlives the fixture, which is why ad state is forgotten both before and
// after a test. Play runs a whole showing and answers whether it paid; the other tests raise
// events one at a time to look at the state between them.
class TopOnSdkTest : public ::testing::Test {
protected:
    void SetUp() override {
        adtest::ForgetAdState();
        _engine = std::make_unique<engine::Engine>();
        _network = std::make_shared<FakeAdNetwork>();
        _sdk = &TopOnSdk::Instance();
        // The fake goes in before Init, so that start-up runs against it and FinishInit can
        // answer.
        _sdk->UseNetwork(_network);
        _sdk->Init(nullptr);
        _network->FinishInit(true);
        _engine->Step();
    }
    void TearDown() override {
        _engine.reset();
        adtest::ForgetAdState();
    }

    // One whole showing with `events` from the network; answers whether it paid.
    bool Play(const std::vector<RewardedVideoEvent>& events, const std::string& name = "skin") {
        // Counts the callbacks, because a showing must give its result exactly once, paid or not.
        int calls = 0;
        bool paid = false;
        EXPECT_TRUE(_sdk->ShowRewordAd(name,
                                       [&](const AdSessionResult& result) {
                                           ++calls;
                                           paid = result.IsRewardEfftive;
                                       },
                                       {}));
        for (RewardedVideoEvent event : events) {
            // One step per event keeps the events apart, so the adapter handles them in the order
            // of the list.
            _network->RaiseFromWorker(event);
            _engine->Step();
        }
        // The count is checked only after the late-reward time plus 0.1 s, so a result held back
        // until then is included and a second call within that time would be noticed.
        _engine->RunSeconds(TopOnSdk::kLateRewardSeconds + 0.1);
        EXPECT_EQ(calls, 1);
        return paid;
    }

    std::unique_ptr<engine::Engine> _engine;
    std::shared_ptr<FakeAdNetwork> _network;
    TopOnSdk* _sdk = nullptr;
};

constexpr auto kStart = RewardedVideoEvent::PlayStart;
constexpr auto kReward = RewardedVideoEvent::Reward;
constexpr auto kClose = RewardedVideoEvent::Closed;

TEST_F(TopOnSdkTest, EachStepOfAShowingIsReportedAndTheFirstThreeCompletionsAreMarked) {
    EXPECT_TRUE(Play({kStart, RewardedVideoEvent::Clicked, kReward, kClose}));
    EXPECT_EQ(AdEventTrail(),
              (Trail{"ClickAdBtn", "ShowAdWnd", "ClickAdContent", "CompleteAd", "ADEventFirst"}));
    EXPECT_FALSE(Play({kStart, kClose}));
    EXPECT_TRUE(Play({kStart, kReward, kClose}));
    EXPECT_TRUE(Play({kStart, kReward, kClose}));
    EXPECT_TRUE(Play({kStart, kReward, kClose}));
    const Trail trail = AdEventTrail();
    // The first showing left five entries, so the comparison starts at index 5. The unpaid showing
    // uses up no mark: the paid one after it is still ADEventSecond, and the fourth paid one gets
    // none.
    EXPECT_EQ(Trail(trail.begin() + 5, trail.end()),
              (Trail{"ClickAdBtn", "ShowAdWnd", "NotCompleteAd",                //
                     "ClickAdBtn", "ShowAdWnd", "CompleteAd", "ADEventSecond",  //
                     "ClickAdBtn", "ShowAdWnd", "CompleteAd", "ADEventThird",   //
                     "ClickAdBtn", "ShowAdWnd", "CompleteAd"}));
    // Five showings ran and one was unpaid, so the stored count is 4; it goes on counting after
    // the third mark.
    EXPECT_EQ(engine::PrefStore::Default().GetInt(TopOnSdk::CompleteAdTimesKey), 4);

    const auto lines = adtest::AnalyticsLines();
    ASSERT_FALSE(lines.empty());
    const auto& attributes = lines.front()["attributes"];
    EXPECT_EQ(attributes.value("type", ""), "skin") << "the showing's label is the type";
    EXPECT_EQ(attributes.value("Channel", ""), SdkMgr::channel);
    EXPECT_TRUE(attributes.contains("User_Id"));
}

TEST_F(TopOnSdkTest, RewardGrantIsAnnouncedOncePerShowingBeforeTheResult) {
    std::vector<std::string> order;
    _sdk->RewardGrantedEvent.Add(this, [&] { order.push_back("granted"); });
    _network->RaiseFromWorker(kReward);  // nothing pending: not announced
    _engine->Step();
    ASSERT_TRUE(
        _sdk->ShowRewordAd("skin", [&](const AdSessionResult&) { order.push_back("result"); }, {}));
    // The reward is raised twice in one showing, yet only one "granted" may appear, and it must
    // come before the result.
    for (auto event : {kStart, kReward, kReward, kClose}) {
        _network->RaiseFromWorker(event);
        _engine->Step();
    }
    EXPECT_EQ(order, (Trail{"granted", "result"}));
}

TEST_F(TopOnSdkTest, EmptyStateOrLabelReportsNothing) {
    TopOnSdk::ADEvent("", "skin");
    // A completion without a label must not touch the stored counter either, or it would use up
    // one of the three marks.
    TopOnSdk::ADEvent("CompleteAd", "");
    EXPECT_TRUE(AdEventTrail().empty());
    EXPECT_FALSE(engine::PrefStore::Default().HasKey(TopOnSdk::CompleteAdTimesKey));
}

TEST_F(TopOnSdkTest, SoundIsMutedWhileTheVideoPlays) {
    AudioService* audio = AudioService::Create();
    ASSERT_TRUE(_sdk->ShowRewordAd("map", nullptr, {}));
    EXPECT_FALSE(audio->IsMute()) << "not before the video starts";
    _network->RaiseFromWorker(kStart);
    _engine->Step();
    EXPECT_TRUE(audio->IsMute());
    EXPECT_TRUE(_sdk->isShowAd);
    // A failed playback has to undo the mute just as an ordinary end does, otherwise the game
    // would stay silent.
    _network->RaiseFromWorker(RewardedVideoEvent::PlayFailed);
    _engine->Step();
    EXPECT_FALSE(audio->IsMute());
    EXPECT_FALSE(_sdk->isShowAd);
}

TEST_F(TopOnSdkTest, RequestsAreRefusedWhilePendingOrBeforeStartUp) {
    ASSERT_TRUE(_sdk->ShowRewordAd("a", nullptr, {}));
    EXPECT_FALSE(_sdk->ShowRewordAd("b", nullptr, {})) << "handed over, not started yet";
    _network->RaiseFromWorker(kStart);
    _engine->Step();
    EXPECT_FALSE(_sdk->ShowRewordAd("c", nullptr, {})) << "on screen";
    // Refused requests neither reach the network nor replace the label of the showing in progress,
    // so the count stays 1 and the name stays "a".
    EXPECT_EQ(_network->Shows, 1);
    EXPECT_EQ(_sdk->adName, "a");

    // With the flag off, a request is still refused after the showing has been closed, and both
    // availability queries answer false.
    _sdk->SdkIsActive = false;
    _network->RaiseFromWorker(kClose);
    _engine->RunSeconds(1.0);
    EXPECT_FALSE(_sdk->ShowRewordAd("d", nullptr, {}));
    EXPECT_FALSE(_sdk->HaveVideo());
    EXPECT_FALSE(_sdk->HaveInterstitialAd());
}

TEST_F(TopOnSdkTest, SettingsComeFromTheBuildAsPlaceholders) {
    EXPECT_EQ(_sdk->appid.size(), 14u);
    EXPECT_EQ(_sdk->appkey.size(), 32u);
    EXPECT_EQ(_sdk->appkey.find_first_not_of('0'), std::string::npos) << "no real key is committed";
    EXPECT_EQ(_sdk->jsonmap.at("UserId"), "test_user_id");
    EXPECT_EQ(_sdk->insertjsonmap.at("Scenario"), "1");
}

}  // namespace
}  // namespace game
