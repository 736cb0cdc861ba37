// Ad network adapter: start-up, loading, showing, and one outcome per rewarded showing.
#include "game/ads/TopOnSdk.h"

#include <nlohmann/json.hpp>

#include <mutex>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"
#include "engine/scene/GameObject.h"
#include "game/ads/AdCounters.h"
#include "game/ads/DesktopAdNetwork.h"
#include "game/core/GUtil.h"
#include "game/core/KeptService.h"
#include "game/platform/SdkMgr.h"
#include "game/ui/AudioService.h"

namespace game {

// Carries a rewarded showing from request to result. Init registers network listeners that do
// nothing but post through the Inbox; the main-thread queue then runs OnInitResult and
// OnRewardedVideoEvent. ShowRewordAd fills _pending, the events and the time limits in Update move
// it along, and Finish empties it before calling the handler. Reward and close may come in either
// order, with isReward and ClosedUnrewardedAt remembering which was first. Loading and showing are
// refused until SdkIsActive is set, and OnDestroy drops a pending showing without a result.
engine::Handle<TopOnSdk> TopOnSdk::_instance;

// Network threads queue work here; the adapter cuts the link when it goes away, so a report
// that arrives later is dropped instead of reaching a dead adapter or a dead engine.
struct TopOnSdk::Inbox {
    std::mutex Mutex;
    engine::MainThread* Queue = nullptr;
    engine::Handle<TopOnSdk> Target;

    // May be called from any thread. The lock is held across Enqueue, so Close cannot return while
    // a report is still using the queue.
    void Post(std::function<void(TopOnSdk&)> work) {
        std::lock_guard lock(Mutex);
        if (Queue == nullptr) {
            return;
        }
        Queue->Enqueue([target = Target, work = std::move(work)] {
            // Checked again when the work runs, since the adapter may have gone between queueing
            // and running.
            if (TopOnSdk* sdk = target.Get()) {
                work(*sdk);
            }
        });
    }
    void Close() {
        std::lock_guard lock(Mutex);
        Queue = nullptr;
    }
};

const char* RewardedVideoEventName(RewardedVideoEvent event) {
    switch (event) {
        case RewardedVideoEvent::Loaded:
            return "loaded";
        case RewardedVideoEvent::LoadFailed:
            return "load failed";
        case RewardedVideoEvent::PlayStart:
            return "playback started";
        case RewardedVideoEvent::PlayEnd:
            return "playback ended";
        case RewardedVideoEvent::PlayFailed:
            return "playback failed";
        case RewardedVideoEvent::Clicked:
            return "clicked";
        case RewardedVideoEvent::Reward:
            return "reward granted";
        case RewardedVideoEvent::Closed:
            return "closed";
    }
    // Reached only by a value that matches no enumerator.
    return "unknown";
}

TopOnSdk& TopOnSdk::Instance() {
    return KeptService(_instance, kObjectName);
}

TopOnSdk* TopOnSdk::Existing() {
    return _instance.Get();
}

// Refused after Init because the listeners were registered on the network chosen then; a
// replacement would never report to this adapter.
void TopOnSdk::UseNetwork(std::shared_ptr<AdNetwork> network) {
    if (_initStarted) {
        engine::Log().warn("TopOnSdk: the ad network is already started; keeping it");
        return;
    }
    _network = std::move(network);
}

// Returns a reference, so the empty case needs a static object to point at. A reference to a
// pending handler goes stale once the showing ends; copy it to keep it.
const AdSessionDelegate& TopOnSdk::RewardadSessionDelegate() const {
    static const AdSessionDelegate kNone;
    return _pending ? _pending->Handler : kNone;
}

double TopOnSdk::Now() const {
    // Real time: a frozen game (time scale 0) must not freeze the watchdog.
    return engine::Engine::Get().GetTime().UnscaledTime;
}

void TopOnSdk::Init(InitCallback callback) {
    if (_initStarted) {
        return;
    }
    // Never cleared, so a failed start is not tried again and the callback of a later call is
    // dropped.
    _initStarted = true;
    _initCallback = std::move(callback);
    const auto config = GUtil::GetBuildConfig();
    jsonmap = {{"UserId", "test_user_id"}, {"UserExtraData", "test_user_extra_data"}};
    insertjsonmap = {{"Scenario", "1"}};
    // Without a build configuration the ids and keys keep the values they had before.
    if (config) {
        rewardvideoid = config->AndroidRewardvideoid;
        interstitalid = config->AndroidInterstitalid;
        appid = config->TopOnAndroidAppid;
        appkey = config->Appkey;
    }
    if (!_network) {
        _network = MakeDesktopAdNetwork();
    }
    _inbox = std::make_shared<Inbox>();
    _inbox->Queue = &engine::Engine::Get().Queue();
    _inbox->Target = this;
    // The listeners hold the inbox weakly: the adapter owns it, and a network that outlives the
    // adapter does not keep it alive.
    std::weak_ptr<Inbox> inbox = _inbox;
    // Registered before the network's Init, so no event raised during start-up is missed. The
    // listener runs on the network's thread and must touch nothing of the adapter directly.
    _network->SetRewardedVideoListener(
        [inbox](RewardedVideoEvent event, const std::string& /*placementId*/) {
            if (auto live = inbox.lock()) {
                live->Post([event](TopOnSdk& sdk) { sdk.OnRewardedVideoEvent(event); });
            }
        });
    _network->SetLogDebug(false);
    _network->Init(appid, appkey, [inbox](bool ok, const std::string& message) {
        if (auto live = inbox.lock()) {
            // The message is captured by value, because the referenced string may be gone by the
            // time the queue runs this.
            live->Post([ok, message](TopOnSdk& sdk) { sdk.OnInitResult(ok, message); });
        }
    });
}

void TopOnSdk::OnInitResult(bool ok, const std::string& message) {
    // The flag first, so a callback that asks for an ad at once finds the network active.
    SdkIsActive = ok;
    if (!ok) {
        engine::Log().error("TopOnSdk: the ad network did not start: {}", message);
    }
    // The member is emptied before the call, so a repeated answer from the network cannot run the
    // callback twice.
    if (auto callback = std::exchange(_initCallback, nullptr)) {
        callback(ok, ok ? std::string() : message);
    }
}

bool TopOnSdk::ShowRewordAd(const std::string& name, AdSessionDelegate handler, std::any /*tag*/) {
    if (!SdkIsActive || _pending || !_network) {
        engine::Log().info("TopOnSdk: rewarded showing refused ({})",
                           SdkIsActive ? "another showing is pending" : "network not started");
        return false;
    }
    // Recorded before the network is asked, so its reports find a pending showing. The time stored
    // here starts the 15-second wait for playback.
    _pending = Showing{std::move(handler), Now(), std::nullopt, std::nullopt, false};
    adName = name;
    // A new showing never inherits the last one's reward.
    isReward = false;
    _network->ShowRewardedVideo(rewardvideoid);
    ADEvent("ClickAdBtn", adName);
    return true;
}

void TopOnSdk::LoadVideo() {
    engine::Log().info(
        "------------------------------AD Load Video-------------------------------");
    if (!SdkIsActive || !_network) {
        engine::Log().error("adstate:广告SDK没初始化好");
        return;
    }
    const std::string status = _network->RewardedVideoStatus(rewardvideoid);
    if (!status.empty()) {
        // Exceptions are switched off: unreadable text gives a discarded value, which is not an
        // object and so falls through to the warning and a fresh load.
        const auto state = nlohmann::json::parse(status, nullptr, false);
        if (state.is_object()) {
            const auto flag = [&](const char* key) {
                const auto it = state.find(key);
                // The type is tested first because get<bool>() throws on other types. A status of
                // {"isReady": "true"} holds a string, so it counts as not ready and a load
                // follows.
                return it != state.end() && it->is_boolean() && it->get<bool>();
            };
            if (flag("isLoading") || flag("isReady")) {
                return;
            }
        } else {
            engine::Log().warn("TopOnSdk: unreadable ad status '{}'; loading anyway", status);
        }
    }
    _network->LoadRewardedVideo(rewardvideoid, jsonmap);
}

bool TopOnSdk::HaveVideo() const {
    return SdkIsActive && _network && _network->HasRewardedVideo(rewardvideoid);
}

void TopOnSdk::ShowInterstitialAd() {
    if (!SdkIsActive || !_network) {
        return;
    }
    engine::Log().info("Developer show InterstitialAd....");
    // Unlike a rewarded showing, this one leaves no pending entry: there is no result, no time
    // limit and no muting here.
    _network->ShowInterstitial(interstitalid);
}

bool TopOnSdk::HaveInterstitialAd() const {
    return SdkIsActive && _network && _network->HasInterstitial(interstitalid);
}

void TopOnSdk::OnRewardedVideoEvent(RewardedVideoEvent event) {
    // Load reports concern no showing, so they leave before the check below would log them as
    // stray.
    if (event == RewardedVideoEvent::Loaded || event == RewardedVideoEvent::LoadFailed) {
        return;
    }
    if (!_pending) {
        // A late or repeated report of a showing that already ended (or never was ours).
        engine::Log().info("TopOnSdk: rewarded video {} with no showing pending; ignored",
                           RewardedVideoEventName(event));
        return;
    }
    Showing& showing = *_pending;
    switch (event) {
        case RewardedVideoEvent::PlayStart:
            // A repeated start must stop here: a second EnterMute would have no matching ExitMute,
            // as Finish calls that once.
            if (showing.StartedAt) {
                return;
            }
            showing.StartedAt = Now();
            isShowAd = true;
            engine::Log().info("Developer onRewardedVideoAdPlayStart------");
            if (AudioService* audio = AudioService::Instance()) {
                audio->EnterMute();
                // Remembered per showing, so Finish lifts the mute only if this showing set it.
                showing.Muted = true;
            }
            ADEvent("ShowAdWnd", adName);
            return;
        // The end of playback settles nothing; the result waits for the close or a time limit.
        case RewardedVideoEvent::PlayEnd:
            engine::Log().info("Developer onRewardedVideoAdPlayEnd------");
            return;
        case RewardedVideoEvent::PlayFailed:
            Finish(true, false, "playback failed");
            return;
        case RewardedVideoEvent::Clicked:
            ADEvent("ClickAdContent", adName);
            engine::Log().info("Developer onRewardVideoAdPlayClicked------");
            return;
        case RewardedVideoEvent::Reward:
            if (isReward) {
                return;
            }
            engine::Log().info("Developer onRewarded------奖励回调");
            isReward = true;
            // Listeners may end the showing, which leaves the `showing` reference dangling. From
            // here on only _pending may be read.
            RewardGrantedEvent.Raise();
            // A listener may have ended the showing (shutdown); only a pending one closes.
            if (_pending && _pending->ClosedUnrewardedAt) {
                Finish(false, true, "closed");
            }
            return;
        case RewardedVideoEvent::Closed:
            // Reward first, then close: finished at once. Otherwise only the first close is timed,
            // so repeated closes cannot stretch the wait, and Update decides when it is over.
            if (isReward) {
                Finish(false, true, "closed");
            } else if (!showing.ClosedUnrewardedAt) {
                showing.ClosedUnrewardedAt = Now();
            }
            return;
        case RewardedVideoEvent::Loaded:
        case RewardedVideoEvent::LoadFailed:
            return;
    }
}

void TopOnSdk::Update() {
    if (!_pending) {
        return;
    }
    const double now = Now();
    const Showing& showing = *_pending;
    // Tested before the start check, so a showing that closed without ever reporting a start ends
    // after the short wait, not the long one. Closed at 10.0, it is given up at 10.5; a reward
    // handled at 10.3 still pays. Finish resets _pending, so `showing` must not be read after any
    // of these calls.
    if (showing.ClosedUnrewardedAt) {
        if (now - *showing.ClosedUnrewardedAt >= kLateRewardSeconds) {
            Finish(false, false, "closed");
        }
    } else if (!showing.StartedAt) {
        if (now - showing.HandedOverAt >= kStartTimeoutSeconds) {
            engine::Log().error("TopOnSdk: the rewarded video did not start within {} s",
                                kStartTimeoutSeconds);
            Finish(true, false, "timed out");
        }
    } else if (now - *showing.StartedAt >= kPlayTimeoutSeconds) {
        engine::Log().error("TopOnSdk: the rewarded video did not close within {} s",
                            kPlayTimeoutSeconds);
        // A reward the network already granted is owed, close or not.
        Finish(!isReward, isReward, "timed out");
    }
}

// Needs a pending showing; callers check _pending first. It is moved to a local and cleared up
// front, so the handler can already start the next showing.
void TopOnSdk::Finish(bool isError, bool rewarded, const char* why) {
    Showing showing = std::move(*_pending);
    _pending.reset();
    isShowAd = false;
    isReward = false;
    ADEvent(rewarded ? "CompleteAd" : "NotCompleteAd", adName);
    if (showing.Muted) {
        if (AudioService* audio = AudioService::Instance()) {
            audio->ExitMute();
        }
    }
    // Compares the text; comparing the bare pointers would compare addresses.
    if (std::string_view(why) == "closed") {
        engine::Log().info("Developer onRewardedVideoAdPlayClosed------isReward:{}",
                           rewarded ? "True" : "False");
    }
    AdSessionResult result;
    result.AdType = AdType::RewardVideo;
    result.IsError = isError;
    result.IsRewardEfftive = rewarded;
    // Comes last because the handler may call ShowRewordAd, and any clean-up after it would wipe
    // the new showing's state.
    if (showing.Handler) {
        showing.Handler(result);
    }
}

void TopOnSdk::ADEvent(const std::string& state, const std::string& type) {
    if (state.empty() || type.empty()) {
        return;
    }
    SdkMgr::Instance().GAEvent(
        "ADEvent", std::map<std::string, std::string>{{"state", state}, {"type", type}});
    if (state != "CompleteAd") {
        return;
    }
    auto& prefs = engine::PrefStore::Default();
    const int times = prefs.GetInt(CompleteAdTimesKey, 0);
    static constexpr const char* kFirsts[] = {"ADEventFirst", "ADEventSecond", "ADEventThird"};
    // The stored count picks the extra event: 0 sends ADEventFirst, 2 sends ADEventThird, 3 and
    // above send none. The lower bound keeps a negative stored value from indexing outside the
    // array.
    if (times >= 0 && times < 3) {
        SdkMgr::Instance().GAEvent(kFirsts[times],
                                   std::map<std::string, std::string>{{"type", type}});
    }
    if (AdCountersMayWrite()) {
        prefs.SetInt(CompleteAdTimesKey, times + 1);
        prefs.Save();
    }
}

void TopOnSdk::OnDestroy() {
    // Closed before the network is released: the desktop network's worker still runs its remaining
    // tasks while being stopped, and whatever those report is now dropped.
    if (_inbox) {
        _inbox->Close();
    }
    if (_network) {
        _network->SetRewardedVideoListener(nullptr);
    }
    // Shutdown: whoever waited for the showing is going away too, so nobody is told.
    if (_pending) {
        engine::Log().info("TopOnSdk: a rewarded showing was still pending at shutdown");
        _pending.reset();
    }
    _network.reset();
    ForgetKeptService(_instance, this);
}

}  // namespace game
