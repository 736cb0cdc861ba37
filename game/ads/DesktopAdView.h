// The desktop ad network's full-screen placeholder: a coloured "video" with a countdown bar and
// text, a close button that appears once the reward has been granted (the seconds left stand in
// its place until then), and a skip button that closes early without reward. Built with the game's
// interface kit on a kept-across-loads canvas above everything else.
#pragma once

#include <atomic>
#include <memory>

#include "engine/core/Handle.h"
#include "engine/scene/Component.h"

namespace engine {
class GameObject;
}
namespace engine::ui {
class Button;
class Image;
class Text;
}  // namespace engine::ui

namespace game {

class DesktopAdNetwork;

class DesktopAdView : public engine::Component {
public:
    static constexpr const char* kCloseButtonName = "DesktopAdCloseBtn";
    static constexpr const char* kSkipButtonName = "DesktopAdSkipBtn";
    static constexpr const char* kVideoName = "DesktopAdVideo";
    static constexpr int kSortOrder = 1000;

    enum class Kind { RewardedVideo, Interstitial };

    // Opens the placeholder. A rewarded video counts down `countdownSeconds` of real time,
    // then tells the network, and wakes its close button once `rewardGranted` turns true (set
    // by the network's worker after it reported the reward). An interstitial can be closed at
    // once and pays nothing.
    static DesktopAdView* Open(std::weak_ptr<DesktopAdNetwork> network, Kind kind,
                               float countdownSeconds,
                               std::shared_ptr<std::atomic<bool>> rewardGranted);

    void Update() override;
    void OnDestroy() override;

    // The buttons' actions (scripts and tests click the buttons by name).
    void Close();
    void Skip();
    void ClickVideo();

    Kind ShowKind() const { return _kind; }
    float RemainingSeconds() const { return _remaining; }
    bool CanClose() const;
    const std::shared_ptr<std::atomic<bool>>& RewardGrantedFlag() const { return _rewardGranted; }

private:
    void Finish();
    void Refresh();

    std::weak_ptr<DesktopAdNetwork> _network;
    Kind _kind = Kind::RewardedVideo;
    float _duration = 0.0f;
    float _remaining = 0.0f;
    float _elapsed = 0.0f;
    bool _countdownReported = false;
    bool _finished = false;
    bool _closeWoken = false;
    std::shared_ptr<std::atomic<bool>> _rewardGranted;
    engine::Handle<engine::ui::Button> _closeBtn;
    engine::Handle<engine::ui::Button> _skipBtn;
    engine::Handle<engine::ui::Image> _video;
    engine::Handle<engine::ui::Image> _bar;
    engine::Handle<engine::ui::Text> _countdown;
    engine::Handle<engine::ui::Text> _closeWait;
    engine::Handle<engine::GameObject> _closeWaitGo;
};

}  // namespace game
