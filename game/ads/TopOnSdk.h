// The only door to the ad-mediation network: starts it with the build's settings, loads and
// shows rewarded videos and interstitials, turns the network's rewarded-video events (from any
// thread) into exactly one AdSessionResult per showing on the main thread, silences the game
// while a video plays and reports each step to analytics.
#pragma once

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/scene/Component.h"
#include "game/ads/AdNetwork.h"
#include "game/ads/AdTypes.h"

namespace game {

class TopOnSdk : public engine::Component {
public:
    static constexpr const char* kObjectName = "TopOnSdk";
    static constexpr const char* CompleteAdTimesKey = "CompleteAdTimes";
    // A showing the network never starts is given up after this many real seconds...
    static constexpr double kStartTimeoutSeconds = 15.0;
    // ...and one it started but never closes after this many, so no screen waits for ever (paid
    // when the reward was granted).
    static constexpr double kPlayTimeoutSeconds = 300.0;
    // A close without reward waits this long (real seconds) for a reward the network reports
    // just after it, so a player who watched to the end is not refused by event order.
    static constexpr double kLateRewardSeconds = 0.5;

    using InitCallback = std::function<void(bool ok, const std::string& message)>;

    // The adapter, on its kept-across-loads object "TopOnSdk", made on first use. Needs a
    // running engine.
    static TopOnSdk& Instance();
    // The live adapter, or nullptr.
    static TopOnSdk* Existing();

    // The network Init starts; the desktop network unless set before Init (tests, phones).
    void UseNetwork(std::shared_ptr<AdNetwork> network);
    AdNetwork* Network() const { return _network.get(); }

    // Reads the settings and starts the network; `callback` (may be empty) runs on the main
    // thread after SdkIsActive is set. Later calls do nothing.
    void Init(InitCallback callback);
    // Hands a rewarded showing to the network when it is active and no showing is pending;
    // false (and no outcome, ever) otherwise. `handler` receives the one outcome.
    bool ShowRewordAd(const std::string& name, AdSessionDelegate handler, std::any tag);
    void LoadVideo();
    bool HaveVideo() const;
    void ShowInterstitialAd();
    void LoadInterstitialAd() {}
    bool HaveInterstitialAd() const;

    // Analytics report of one step of a rewarded showing; nothing when either text is empty.
    static void ADEvent(const std::string& state, const std::string& type);

    // --- state ------------------------------------------------------------------------------
    std::string rewardvideoid;
    std::string interstitalid;
    std::string appid;
    std::string appkey;
    std::map<std::string, std::string> jsonmap;
    std::map<std::string, std::string> insertjsonmap;
    bool SdkIsActive = false;
    std::string adName;
    bool isReward = false;
    bool isShowAd = false;  // the network said the video started and it has not ended
    bool HasPendingShowing() const { return _pending.has_value(); }
    // The pending showing's handler (empty when none is pending).
    const AdSessionDelegate& RewardadSessionDelegate() const;

    // Raised on the main thread the first time the network grants the reward of the pending
    // showing, before it closes: a caller that must not lose a reward to a crash before the
    // close can keep a note of what it pays for here.
    engine::Event<> RewardGrantedEvent;

    void Update() override;
    void OnDestroy() override;

    // Main-thread side of the network's reports (the queue calls these).
    void OnRewardedVideoEvent(RewardedVideoEvent event);
    void OnInitResult(bool ok, const std::string& message);

private:
    struct Showing {
        AdSessionDelegate Handler;
        double HandedOverAt = 0.0;
        std::optional<double> StartedAt;
        std::optional<double> ClosedUnrewardedAt;
        bool Muted = false;
    };
    // Everything a network thread may touch: where to queue work, guarded.
    struct Inbox;

    double Now() const;
    // Ends the pending showing: clears it (so nothing else can end it again), restores the
    // sound, reports, then calls the handler with the one result.
    void Finish(bool isError, bool rewarded, const char* why);

    std::shared_ptr<AdNetwork> _network;
    std::shared_ptr<Inbox> _inbox;
    InitCallback _initCallback;
    bool _initStarted = false;
    std::optional<Showing> _pending;
    static engine::Handle<TopOnSdk> _instance;
};

}  // namespace game
