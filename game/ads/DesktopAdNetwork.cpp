// Desktop ad network: ready draws, the placeholder view, and reports from a worker thread.
#include "game/ads/DesktopAdNetwork.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "game/ads/DesktopAdView.h"

namespace game {

// Returned by reference so the settings can be changed before a network is made.
// MakeDesktopAdNetwork copies them, so later changes do not reach a network that already exists.
DesktopAdSettings& DefaultDesktopAdSettings() {
    static DesktopAdSettings settings;
    return settings;
}

// Shared ownership is required: the Show methods hand weak_from_this() to the views they open.
std::shared_ptr<AdNetwork> MakeDesktopAdNetwork() {
    return std::make_shared<DesktopAdNetwork>(DefaultDesktopAdSettings());
}

DesktopAdNetwork::DesktopAdNetwork(DesktopAdSettings settings)
    : _settings(settings), _random(settings.Seed) {
    _settings.NotReadyChance = std::clamp(_settings.NotReadyChance, 0.0, 1.0);
    // Started in the body, when all members are built, because WorkerLoop uses the mutex, the
    // condition and the queue at once.
    _worker = std::thread([this] { WorkerLoop(); });
}

// The flag is set under the mutex so the worker cannot miss it between testing its condition and
// going to sleep. The join waits until queued tasks have run; they may hold `this`, so they must
// finish before the members go. For the same reason the last owner must not let go on the worker
// thread, which cannot join itself.
DesktopAdNetwork::~DesktopAdNetwork() {
    {
        std::lock_guard lock(_workMutex);
        _stopping = true;
    }
    _workReady.notify_all();
    _worker.join();
    if (engine::Engine::Current() != nullptr) {
        if (DesktopAdView* view = _view.Get()) {
            engine::Destroy(&view->GetGameObject());
        }
    }
}

void DesktopAdNetwork::WorkerLoop() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(_workMutex);
            _workReady.wait(lock, [this] { return _stopping || !_work.empty(); });
            if (_work.empty()) {
                return;  // stopping, and everything given was run
            }
            task = std::move(_work.front());
            _work.pop_front();
        }
        // Runs with the lock released, so a task may queue another one and the main thread is not
        // held up in RunOnWorker.
        task();
    }
}

void DesktopAdNetwork::RunOnWorker(std::function<void()> task) {
    {
        std::lock_guard lock(_workMutex);
        _work.push_back(std::move(task));
    }
    _workReady.notify_one();
}

// Listener and placement are copied under the lock and the call is made outside it, so a listener
// may load, show or replace itself without blocking on the same mutex. The call runs on the thread
// that raises the event, and the placement is the one last loaded or shown.
void DesktopAdNetwork::Raise(RewardedVideoEvent event) {
    RewardedVideoListener listener;
    std::string placement;
    {
        std::lock_guard lock(_listenerMutex);
        listener = _listener;
        placement = _placementId;
    }
    if (_logDebug) {
        engine::Log().debug("DesktopAdNetwork: rewarded video {}", RewardedVideoEventName(event));
    }
    if (listener) {
        listener(event, placement);
    }
}

void DesktopAdNetwork::Init(const std::string& appId, const std::string& /*appKey*/,
                            InitListener listener) {
    _started = true;
    engine::Log().info("DesktopAdNetwork: started for application {}", appId);
    // Answered from the worker, as a phone network answers from its own thread.
    RunOnWorker([listener = std::move(listener)] {
        if (listener) {
            listener(true, std::string());
        }
    });
}

void DesktopAdNetwork::SetRewardedVideoListener(RewardedVideoListener listener) {
    std::lock_guard lock(_listenerMutex);
    _listener = std::move(listener);
}

void DesktopAdNetwork::SetNotReadyChance(double chance) {
    _settings.NotReadyChance = std::clamp(chance, 0.0, 1.0);
}

// The draw lies in [0, 1), so a chance of 0 is always ready and 1 never is. With 0.3, a draw of
// 0.25 is not ready and 0.5 is.
bool DesktopAdNetwork::Draw() {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    return unit(_random) >= _settings.NotReadyChance;
}

bool DesktopAdNetwork::IsShowing() const {
    return _view.Get() != nullptr;
}

void DesktopAdNetwork::LoadRewardedVideo(const std::string& placementId,
                                         const std::map<std::string, std::string>& /*extra*/) {
    {
        std::lock_guard lock(_listenerMutex);
        _placementId = placementId;
    }
    // Loading finishes inside this call, which is why the status always reports isLoading as
    // false. Each call draws anew, so loading again can turn a ready video into a failed one.
    // Before Init it fails without using up a random number.
    _rewardedReady = _started && Draw();
    Raise(_rewardedReady ? RewardedVideoEvent::Loaded : RewardedVideoEvent::LoadFailed);
}

std::string DesktopAdNetwork::RewardedVideoStatus(const std::string& /*placementId*/) {
    return nlohmann::json{{"isLoading", false}, {"isReady", _rewardedReady}}.dump();
}

bool DesktopAdNetwork::HasRewardedVideo(const std::string& /*placementId*/) {
    return _rewardedReady && !IsShowing();
}

// The placement is stored before the checks so that PlayFailed names the video that was asked for.
// A refused showing raises that one event and no Closed.
void DesktopAdNetwork::ShowRewardedVideo(const std::string& placementId) {
    {
        std::lock_guard lock(_listenerMutex);
        _placementId = placementId;
    }
    if (!_rewardedReady || IsShowing() || engine::Engine::Current() == nullptr) {
        Raise(RewardedVideoEvent::PlayFailed);
        return;
    }
    _rewardedReady = false;  // each video plays once; the next one must be loaded
    // The view holds the network only weakly, so an open view does not keep it alive. The flag
    // starts false and is shared, since the worker sets it later.
    _view =
        DesktopAdView::Open(weak_from_this(), DesktopAdView::Kind::RewardedVideo,
                            _settings.CountdownSeconds, std::make_shared<std::atomic<bool>>(false));
    Raise(RewardedVideoEvent::PlayStart);
}

bool DesktopAdNetwork::HasInterstitial(const std::string& /*placementId*/) {
    if (!_started || IsShowing()) {
        return false;
    }
    // Interstitials have no load call, so asking is what draws. Once ready, the answer stays true
    // until one is shown; while not ready, every question draws again.
    if (!_interstitialReady) {
        _interstitialReady = Draw();
    }
    return _interstitialReady;
}

void DesktopAdNetwork::ShowInterstitial(const std::string& /*placementId*/) {
    if (!_interstitialReady || IsShowing() || engine::Engine::Current() == nullptr) {
        return;
    }
    _interstitialReady = false;
    _view = DesktopAdView::Open(weak_from_this(), DesktopAdView::Kind::Interstitial, 0.0f, nullptr);
}

// PlayEnd is raised on the calling thread and Reward follows on the worker. The kind check matters
// for the flag too: an interstitial is opened with a null one. The task holds its own share of the
// flag, so storing to it works even if the view is gone by then.
void DesktopAdNetwork::OnCountdownOver() {
    DesktopAdView* view = _view.Get();
    if (view == nullptr || view->ShowKind() != DesktopAdView::Kind::RewardedVideo) {
        return;
    }
    Raise(RewardedVideoEvent::PlayEnd);
    // The reward comes from the worker; the view wakes its close button once it was sent.
    RunOnWorker([this, granted = view->RewardGrantedFlag()] {
        Raise(RewardedVideoEvent::Reward);
        granted->store(true);
    });
}

void DesktopAdNetwork::OnVideoClicked() {
    if (DesktopAdView* view = _view.Get();
        view != nullptr && view->ShowKind() == DesktopAdView::Kind::RewardedVideo) {
        Raise(RewardedVideoEvent::Clicked);
    }
}

// The kind is read before the handle is cleared, and the handle is cleared before Closed is
// raised, so a listener that asks at once no longer finds a showing in progress. A view that is
// already gone counts as rewarded, so Closed is still raised; an interstitial closes without an
// event.
void DesktopAdNetwork::OnViewClosed() {
    DesktopAdView* view = _view.Get();
    const bool rewardedKind =
        view == nullptr || view->ShowKind() == DesktopAdView::Kind::RewardedVideo;
    _view = {};
    if (rewardedKind) {
        Raise(RewardedVideoEvent::Closed);
    }
}

}  // namespace game
