// Buttons with press curves, click tolerance and sound requests; the plain scale effect.
#include "game/ui/UIButton.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "engine/ui/EventSystem.h"
#include "game/ui/UIAudioCfg.h"
#include "game/ui/UICurveCfg.h"

namespace game {

namespace {

// The shared configuration object: found by name, else made once and kept across loads.
engine::GameObject* SharedConfig() {
    // Each button's Awake comes through here; the first one creates the object and later ones find
    // it by name.
    engine::GameObject* config = engine::Find(UIButton::ConfigFilename);
    if (config != nullptr) {
        return config;
    }
    engine::Engine* engine = engine::Engine::Current();
    if (engine == nullptr) {
        return nullptr;
    }
    config = engine::GameObject::Create(UIButton::ConfigFilename);
    config->AddComponent<UICurveCfg>()->Load();
    config->AddComponent<UIAudioCfg>()->Load();
    engine::DontDestroyOnLoad(config);
    return config;
}

bool Near(float a, float b) {
    return std::fabs(a - b) <= 1e-5f;
}

}  // namespace

// Looks the object up on every call and never creates it, so the result can be null and callers
// must check.
UICurveCfg* UIButton::S_CurveCfg() {
    engine::GameObject* config = engine::Find(ConfigFilename);
    return config != nullptr ? config->GetComponent<UICurveCfg>() : nullptr;
}

UIAudioCfg* UIButton::S_AudioCfg() {
    engine::GameObject* config = engine::Find(ConfigFilename);
    return config != nullptr ? config->GetComponent<UIAudioCfg>() : nullptr;
}

void UIButton::Awake() {
    SharedConfig();
    // The base that every curve value multiplies, so it has to be read before a press changes the
    // scale.
    _originalScale = GetTransform().LocalScale();
}

void UIButton::OnEnable() {
    mState = State::Normal;
    // Instant, so a button that was disabled in mid-press comes back at its original size instead
    // of resuming the animation.
    UpdatePressAnimation(true);
}

bool UIButton::Ignored() const {
    // A logically disabled button still reacts unless IsSyncLogicEnableClick ties clicks to that
    // flag.
    return !IsActiveAndEnabled() || (!_isLogicEnable && IsSyncLogicEnableClick);
}

void UIButton::set_state(State s) {
    if (s != mState) {
        mState = s;
        UpdatePressAnimation(false);
    }
}

void UIButton::SetState(State s, bool instant) {
    // Unlike set_state, an instant call goes through even when the state is unchanged, which cuts
    // short an animation still running towards it.
    if (s != mState || instant) {
        mState = s;
        UpdatePressAnimation(instant);
    }
}

void UIButton::SetIsLogicEnable(bool enable) {
    _isLogicEnable = enable;
    if (engine::GameObject* go = (enable ? LogicEnableShowGo : LogicDisableShowGo).Get()) {
        go->SetActive(true);
    }
    if (engine::GameObject* go = (enable ? LogicDisableShowGo : LogicEnableShowGo).Get()) {
        go->SetActive(false);
    }
}

void UIButton::ExtSetActive(bool active) {
    GetGameObject().SetActive(active);
}

const engine::AnimationCurve* UIButton::GetPressCurve() const {
    const engine::AnimationCurve* curve = nullptr;
    if (PressCurveType == BehaviorType::Custom) {
        curve = &PressCurve;
    } else if (PressCurveType == BehaviorType::Preset) {
        const UICurveCfg* cfg = S_CurveCfg();
        curve = cfg != nullptr ? cfg->GetCurve(PressPresetName) : nullptr;
    }
    // The first half of the curve plays the press and the second half the release. A curve with
    // fewer than three keys counts as none, and null switches the press animation off.
    return curve != nullptr && curve->KeyCount() >= 3 ? curve : nullptr;
}

// Finds when the curve reaches `value`, by sampling every 0.02 s and comparing each sample with
// the value at startTime. The answer is the first sample at or past the crossing: falling evenly
// from 1 at 0 to 0.9 at 0.1, a search for 0.95 gives 0.06, not 0.05. endTime itself is not
// sampled, and on false the caller picks its own time.
bool UIButton::GetCurveTime(const engine::AnimationCurve& curve, float startTime, float endTime,
                            float value, float& time) {
    time = 0.0f;
    if (!(startTime < endTime)) {
        return false;
    }
    const float a = curve.Evaluate(startTime);
    // Whole steps from the start, so float sums do not drift past the end.
    for (int step = 0;; ++step) {
        const float t = startTime + 0.02f * static_cast<float>(step);
        if (!(t < endTime)) {
            return false;
        }
        const float b = curve.Evaluate(std::clamp(t, 0.0f, endTime));
        if ((a > value && b <= value) || (a <= value && b >= value)) {
            time = t;
            return true;
        }
    }
}

void UIButton::OnPointerDown(engine::ui::PointerEventData& event) {
    _downPosition = event.Position;
    // Used as a divisor on release, so a zero or negative scale is replaced by 1.
    _downCanvasScale = event.CanvasScale > 0.0f ? event.CanvasScale : 1.0f;
    HandlePress(true);
}

void UIButton::OnPointerUp(engine::ui::PointerEventData& event) {
    // Comes before the click, because the click handler may destroy this button.
    HandlePress(false);
    // In direct mode OnPointerClick raises the click; going on here could raise it twice for one
    // press.
    if (IsDirectMode) {
        return;
    }
    // The tolerance is in logical pixels, so it feels the same on every screen size.
    const glm::vec2 moved = (event.Position - _downPosition) / _downCanvasScale;
    // Compares squared lengths: 20 screen pixels at canvas scale 2 are 10 logical pixels, so 100
    // is tested against the constant.
    if (glm::dot(moved, moved) < kClickToleranceSquared && !Ignored()) {
        Click();
    }
}

void UIButton::OnPointerClick(engine::ui::PointerEventData& /*event*/) {
    if (IsDirectMode && !Ignored()) {
        Click();
    }
}

void UIButton::OnSubmit(engine::ui::BaseEventData& event) {
    if (!Ignored()) {
        // An ignored button leaves the event unused.
        event.Used = true;
        Click();
    }
}

// Does not test Ignored itself; each caller does so first.
void UIButton::Click() {
    RequestSound(TriggerType::Click);
    // The handler may destroy this button (a window closing itself): nothing after the raise
    // touches it.
    OnClickEvent.Raise();
}

void UIButton::OnPointerEnter(engine::ui::PointerEventData& /*event*/) {
    if (!Ignored() && mState != State::Hover) {
        mState = State::Hover;
        UpdatePressAnimation(false);
    }
}

void UIButton::OnPointerExit(engine::ui::PointerEventData& /*event*/) {
    // Leaving a held button starts the release animation. Coming back gives Hover, not Pressed, so
    // it does not go down again until the next press.
    if (!Ignored() && mState != State::Normal) {
        mState = State::Normal;
        UpdatePressAnimation(false);
    }
}

void UIButton::HandlePress(bool pressed) {
    if (Ignored()) {
        return;
    }
    State next = State::Pressed;
    if (!pressed) {
        // Hover and Normal look the same to the press animation; only Pressed differs.
        next = engine::ui::EventSystem::Current().SelectedObject() == &GetGameObject()
                   ? State::Hover
                   : State::Normal;
    }
    if (next != mState) {
        mState = next;
        UpdatePressAnimation(false);
    }
    // Asked for even when the state did not change, so a release after the pointer has left still
    // requests its PressUp sound.
    RequestSound(pressed ? TriggerType::PressDown : TriggerType::PressUp);
}

void UIButton::RequestSound(TriggerType trigger) {
    if (trigger != AudioTrigger) {
        return;
    }
    std::string name;
    if (AudioType == BehaviorType::Custom) {
        name = CustomAudioName;
    } else if (AudioType == BehaviorType::Preset) {
        if (const UIAudioCfg* cfg = S_AudioCfg()) {
            // The result can be ignored: a failed look-up leaves the name empty, and an empty name
            // plays nothing.
            cfg->GetAudio(AudioPresetName, name);
        }
    }
    if (!name.empty() && PlayAudioHandler) {
        PlayAudioHandler(name);
    }
}

void UIButton::ApplyScale(float factor) {
    GetTransform().SetLocalScale(_originalScale * factor);
}

// Only chooses the direction and the starting time on the curve; Update then advances the time and
// sets the scale. Positive runs from 0 to half, Half holds there while pressed, Negative runs from
// half to the end, and Stop is at rest. Only the instant path sets the scale here.
void UIButton::UpdatePressAnimation(bool instant) {
    const engine::AnimationCurve* curve = GetPressCurve();
    if (curve == nullptr) {
        return;
    }
    const float end = curve->Length();
    const float half = end * 0.5f;
    const bool pressed = mState == State::Pressed;
    if (instant) {
        if (pressed) {
            if (_pressPlayType != PlayType::Half) {
                ApplyScale(curve->Evaluate(half));
                _pressPlayType = PlayType::Half;
                _pressPlayTime = half;
            }
        } else {
            // Uses the stored scale rather than the curve's last value, so the button rests at its
            // exact size whatever the curve ends on.
            GetTransform().SetLocalScale(_originalScale);
            _pressPlayType = PlayType::Stop;
            _pressPlayTime = 0.0f;
        }
        return;
    }
    // Continue from the scale on show, so the button never jumps when the finger changes its
    // mind half way.
    const float shown = curve->Evaluate(_pressPlayTime);
    float time = 0.0f;
    switch (_pressPlayType) {
        case PlayType::Stop:
            if (pressed) {
                _pressPlayType = PlayType::Positive;
                _pressPlayTime = 0.0f;
            }
            break;
        case PlayType::Positive:
            if (!pressed) {
                _pressPlayType = PlayType::Negative;
                // Looks in the release half for the scale now on show. Take a curve going evenly
                // from 1 to 0.8 at 0.1 and back to 1 at 0.2: letting go at 0.05 shows 0.9, and the
                // search from 0.1 returns 0.16, where the curve is 0.92. Without a match the
                // release starts at half.
                _pressPlayTime = GetCurveTime(*curve, half, end, shown, time) ? time : half;
            }
            break;
        case PlayType::Half:
            if (!pressed) {
                _pressPlayType = PlayType::Negative;
                _pressPlayTime = half;
            }
            break;
        case PlayType::Negative:
            if (pressed) {
                _pressPlayType = PlayType::Positive;
                // The mirror case: a new press during the release searches the press half, and
                // starts from 0 if nothing matches.
                _pressPlayTime = GetCurveTime(*curve, 0.0f, half, shown, time) ? time : 0.0f;
            }
            break;
    }
}

void UIButton::Update() {
    if (_pressPlayType != PlayType::Positive && _pressPlayType != PlayType::Negative) {
        return;
    }
    const engine::AnimationCurve* curve = GetPressCurve();
    if (curve == nullptr) {
        return;
    }
    const float end = curve->Length();
    const float half = end * 0.5f;
    _pressPlayTime +=
        IgnoreTimeScaleTween ? engine::Time::UnscaledDeltaTime() : engine::Time::DeltaTime();
    if (_pressPlayType == PlayType::Negative) {
        // Clamping keeps a long frame from running past the end, and lets the end test below
        // succeed.
        _pressPlayTime = std::clamp(_pressPlayTime, half, end);
        if (Near(_pressPlayTime, end)) {
            GetTransform().SetLocalScale(_originalScale);
            _pressPlayType = PlayType::Stop;
            _pressPlayTime = 0.0f;
        } else {
            ApplyScale(curve->Evaluate(_pressPlayTime));
        }
    } else {
        _pressPlayTime = std::clamp(_pressPlayTime, 0.0f, half);
        ApplyScale(curve->Evaluate(_pressPlayTime));
        if (Near(_pressPlayTime, half)) {
            // Stays here, with Update idle, until a release or a return to Normal or Hover moves
            // it on.
            _pressPlayType = PlayType::Half;
            _pressPlayTime = half;
        }
    }
}

// --- the plain scale effect -----------------------------------------------------------

void UIBtnScaleEffect::OnPointerDown(engine::ui::PointerEventData& /*event*/) {
    StartScale(1.0f, _downScale, _downDuration);
}

void UIBtnScaleEffect::OnPointerUp(engine::ui::PointerEventData& /*event*/) {
    // Starts from the current scale, so a quick tap shrinks back from wherever it got to. Reading
    // x is enough because this effect sets all axes alike.
    StartScale(GetTransform().LocalScale().x, 1.0f, _upDuration);
}

void UIBtnScaleEffect::StartScale(float from, float to, float duration) {
    _from = from;
    _to = to;
    _duration = duration;
    _timer = 0.0f;
    _running = true;
    // Without a positive duration the target is set at once, and Update never divides by zero.
    if (!(duration > 0.0f)) {
        GetTransform().SetLocalScale(glm::vec3(to));
        _running = false;
        return;
    }
    GetTransform().SetLocalScale(glm::vec3(from));
}

void UIBtnScaleEffect::Update() {
    if (!_running) {
        return;
    }
    _timer += engine::Time::UnscaledDeltaTime();
    if (_timer < _duration) {
        // A straight blend: from 0.9 to 1, half the duration gives 0.95.
        GetTransform().SetLocalScale(glm::vec3(_from + (_to - _from) * (_timer / _duration)));
    } else {
        // Sets the target itself, so no rounding or late frame leaves the scale slightly off.
        GetTransform().SetLocalScale(glm::vec3(_to));
        _running = false;
    }
}

}  // namespace game
