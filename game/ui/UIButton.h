// The game's own button: a click with a tolerance for small finger movement, a press animation
// along a named curve (the first half while pressed, the second on release, reversible at any
// moment), a sound request on a chosen trigger, and a logical off switch that keeps it visible.
// `UIBtnScaleEffect` is the plain press effect: shrink on press, grow back on release.
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <functional>
#include <string>

#include "engine/anim/Curve.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/scene/Component.h"
#include "engine/ui/EventHandlers.h"

namespace engine {
class GameObject;
}

namespace game {

class UICurveCfg;
class UIAudioCfg;

class UIButton : public engine::Component,
                 public engine::ui::IPointerDownHandler,
                 public engine::ui::IPointerUpHandler,
                 public engine::ui::IPointerClickHandler,
                 public engine::ui::IPointerEnterHandler,
                 public engine::ui::IPointerExitHandler,
                 public engine::ui::ISubmitHandler {
public:
    enum class State { Normal = 0, Hover = 1, Pressed = 2, Disabled = 3 };
    enum class TriggerType { None = 0, PressDown = 1, PressUp = 2, Click = 3 };
    enum class BehaviorType { None = 0, Preset = 1, Custom = 2 };
    enum class PlayType { Stop = 0, Positive = 1, Half = 2, Negative = 3 };

    static constexpr const char* ConfigFilename = "Fixed/UIButtonCfg";
    // A finger that moved less than this (squared, in logical pixels) between down and up
    // still clicks: 34 pixels do, 35 do not.
    static constexpr float kClickToleranceSquared = 1200.0f;

    // The shared configuration of every button, made by the first button ever created.
    static UICurveCfg* S_CurveCfg();
    static UIAudioCfg* S_AudioCfg();
    // The host's way of playing a button's sound (a resource name); none by default.
    static inline std::function<void(const std::string&)> PlayAudioHandler;

    BehaviorType PressCurveType = BehaviorType::Preset;
    std::string PressPresetName = "Normal";
    engine::AnimationCurve PressCurve;
    TriggerType AudioTrigger = TriggerType::Click;
    BehaviorType AudioType = BehaviorType::Preset;
    std::string AudioPresetName = "Click";
    std::string CustomAudioName;
    engine::Event<> OnClickEvent;
    bool IsDirectMode = false;
    bool IsSyncLogicEnableClick = true;
    engine::Handle<engine::GameObject> LogicEnableShowGo;
    engine::Handle<engine::GameObject> LogicDisableShowGo;
    bool IgnoreTimeScaleTween = false;

    State state() const { return mState; }
    void set_state(State s);
    void SetState(State s, bool instant);
    bool IsLogicEnable() const { return _isLogicEnable; }
    void SetIsLogicEnable(bool enable);
    void ExtSetActive(bool active);
    // The curve in use, or none (fewer than three keys counts as none).
    const engine::AnimationCurve* GetPressCurve() const;
    // The first step from `startTime` (in 0.02 s steps, below `endTime`) where the curve
    // crosses `value` coming from its value at `startTime`.
    static bool GetCurveTime(const engine::AnimationCurve& curve, float startTime, float endTime,
                             float value, float& time);

    PlayType PressPlayType() const { return _pressPlayType; }
    float PressPlayTime() const { return _pressPlayTime; }

    void Awake() override;
    void OnEnable() override;
    void Update() override;

    void OnPointerDown(engine::ui::PointerEventData& event) override;
    void OnPointerUp(engine::ui::PointerEventData& event) override;
    void OnPointerClick(engine::ui::PointerEventData& event) override;
    void OnPointerEnter(engine::ui::PointerEventData& event) override;
    void OnPointerExit(engine::ui::PointerEventData& event) override;
    // Keys and the gamepad click it too (Enter, Space, pad A on the selected button).
    void OnSubmit(engine::ui::BaseEventData& event) override;

private:
    bool Ignored() const;
    void HandlePress(bool pressed);
    void RequestSound(TriggerType trigger);
    void UpdatePressAnimation(bool instant);
    void ApplyScale(float factor);
    void Click();

    glm::vec2 _downPosition{0.0f};
    float _downCanvasScale = 1.0f;
    glm::vec3 _originalScale{1.0f};
    PlayType _pressPlayType = PlayType::Stop;
    float _pressPlayTime = 0.0f;
    State mState = State::Normal;
    bool _isLogicEnable = true;
};

class UIBtnScaleEffect : public engine::Component,
                         public engine::ui::IPointerDownHandler,
                         public engine::ui::IPointerUpHandler {
public:
    float _downScale = 0.85f;
    float _downDuration = 0.2f;  // seconds of unscaled time
    float _upDuration = 0.15f;

    void OnPointerDown(engine::ui::PointerEventData& event) override;
    void OnPointerUp(engine::ui::PointerEventData& event) override;
    // Advances by the frame's unscaled time, so the effect lasts its seconds at any frame rate
    // and runs while the game is paused.
    void Update() override;
    bool Running() const { return _running; }

private:
    void StartScale(float from, float to, float duration);

    bool _running = false;
    float _from = 1.0f;
    float _to = 1.0f;
    float _duration = 0.0f;
    float _timer = 0.0f;
};

}  // namespace game
