// The ad network of the desktop build: a full-screen placeholder "video" with a countdown, a
// close button that wakes when the countdown is over and the reward has been granted, and a
// skip button that closes early without reward. The start-up answer and the reward are
// reported from a worker thread, as a phone network may, so the adapter's hand-over to the
// main thread is always exercised.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>

#include "engine/core/Handle.h"
#include "game/ads/AdNetwork.h"

namespace engine {
class GameObject;
}

namespace game {

class DesktopAdView;

struct DesktopAdSettings {
    // Real seconds a rewarded video runs before its reward is granted.
    float CountdownSeconds = 5.0f;
    // Chance in [0, 1] that a load leaves no video ready (tests of the "not ready" path).
    double NotReadyChance = 0.0;
    // Seeds the not-ready draws (never the game's own random source).
    uint64_t Seed = 1;
};

class DesktopAdNetwork : public AdNetwork, public std::enable_shared_from_this<DesktopAdNetwork> {
public:
    static constexpr const char* kCanvasName = "DesktopAdCanvas";

    explicit DesktopAdNetwork(DesktopAdSettings settings = {});
    // Stops the worker (after it ran what it was given) and takes the view down.
    ~DesktopAdNetwork() override;

    void SetLogDebug(bool enabled) override { _logDebug = enabled; }
    void Init(const std::string& appId, const std::string& appKey, InitListener listener) override;
    void SetRewardedVideoListener(RewardedVideoListener listener) override;
    void LoadRewardedVideo(const std::string& placementId,
                           const std::map<std::string, std::string>& extra) override;
    std::string RewardedVideoStatus(const std::string& placementId) override;
    bool HasRewardedVideo(const std::string& placementId) override;
    void ShowRewardedVideo(const std::string& placementId) override;
    bool HasInterstitial(const std::string& placementId) override;
    void ShowInterstitial(const std::string& placementId) override;

    const DesktopAdSettings& Settings() const { return _settings; }
    void SetNotReadyChance(double chance);
    bool IsShowing() const;

    // --- the view's side (main thread) -----------------------------------------------------
    // The countdown of the rewarded video is over: the worker grants the reward.
    void OnCountdownOver();
    // The player tapped the placeholder.
    void OnVideoClicked();
    // The view closed (close, skip, or its objects were destroyed); whether it paid was
    // already said by the reward report.
    void OnViewClosed();

private:
    void Raise(RewardedVideoEvent event);
    // Runs `task` on the worker thread, in order.
    void RunOnWorker(std::function<void()> task);
    void WorkerLoop();
    bool Draw();

    DesktopAdSettings _settings;
    bool _logDebug = true;
    bool _started = false;
    std::string _placementId;
    bool _rewardedReady = false;
    bool _interstitialReady = false;
    std::mt19937_64 _random;
    engine::Handle<DesktopAdView> _view;

    mutable std::mutex _listenerMutex;
    RewardedVideoListener _listener;

    std::mutex _workMutex;
    std::condition_variable _workReady;
    std::deque<std::function<void()>> _work;
    bool _stopping = false;
    std::thread _worker;
};

// The settings the program's desktop network starts with.
DesktopAdSettings& DefaultDesktopAdSettings();
std::shared_ptr<AdNetwork> MakeDesktopAdNetwork();

}  // namespace game
