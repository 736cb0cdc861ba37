// What the game needs of an ad-mediation network: start-up, rewarded videos and interstitials
// by placement id, and the rewarded-video events. A network may call back on any thread; the
// adapter (TopOnSdk) moves everything to the main thread.
#pragma once

#include <functional>
#include <map>
#include <string>

namespace game {

enum class RewardedVideoEvent {
    Loaded,
    LoadFailed,
    PlayStart,
    PlayEnd,
    PlayFailed,
    Clicked,
    Reward,
    Closed,
};
const char* RewardedVideoEventName(RewardedVideoEvent event);

class AdNetwork {
public:
    // (ok, message): the message says why a start-up failed.
    using InitListener = std::function<void(bool ok, const std::string& message)>;
    using RewardedVideoListener =
        std::function<void(RewardedVideoEvent event, const std::string& placementId)>;

    virtual ~AdNetwork() = default;

    virtual void SetLogDebug(bool enabled) = 0;
    // `listener` is told once, possibly on another thread and possibly before this returns.
    virtual void Init(const std::string& appId, const std::string& appKey,
                      InitListener listener) = 0;
    // Events of every rewarded placement; may arrive on any thread.
    virtual void SetRewardedVideoListener(RewardedVideoListener listener) = 0;

    virtual void LoadRewardedVideo(const std::string& placementId,
                                   const std::map<std::string, std::string>& extra) = 0;
    // JSON text {"isLoading": bool, "isReady": bool}; empty when the network cannot tell.
    virtual std::string RewardedVideoStatus(const std::string& placementId) = 0;
    virtual bool HasRewardedVideo(const std::string& placementId) = 0;
    virtual void ShowRewardedVideo(const std::string& placementId) = 0;

    virtual bool HasInterstitial(const std::string& placementId) = 0;
    virtual void ShowInterstitial(const std::string& placementId) = 0;
};

}  // namespace game
