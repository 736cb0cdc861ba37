// Joystick grab, follow, dead zone and rest.
#include "engine/ui/Joystick.h"

#include <glm/geometric.hpp>

#include <algorithm>

namespace engine::ui {

void Joystick::OnEnable() {
    Rest();
}

void Joystick::OnDisable() {
    Rest();
}

void Joystick::Rest() {
    _held = false;
    _raw = glm::vec2(0.0f);
    _value = glm::vec2(0.0f);
    // Before the first grab no positions have been saved, so the authored ones are left untouched.
    if (!_restSaved) {
        return;
    }
    if (RectTransform* background = Background.Get()) {
        background->SetAnchoredPosition(_backgroundRest);
    }
    if (RectTransform* knob = Knob.Get()) {
        knob->SetAnchoredPosition(_knobRest);
    }
}

void Joystick::OnPointerDown(PointerEventData& event) {
    if (_held || (!event.IsTouch && event.Button != MouseButton::Left)) {
        return;  // one pointer steers; a second finger in the area is ignored
    }
    RectTransform* background = Background.Get();
    if (background == nullptr) {
        return;
    }
    // Saved once, before anything here moves the two parts. Taking it on a later press could
    // record a displaced knob or background as the rest position.
    if (!_restSaved) {
        _backgroundRest = background->AnchoredPosition();
        if (const RectTransform* knob = Knob.Get()) {
            _knobRest = knob->AnchoredPosition();
        }
        _restSaved = true;
    }
    _held = true;
    _pointer = event.PointerId;
    // Moved before Follow, which measures from the background's pivot, so a floating press starts
    // with no deflection.
    if (Mode == JoystickMode::Floating) {
        background->MovePivotToScreen(event.Position);
    }
    Follow(event.Position);
}

void Joystick::OnInitializePotentialDrag(PointerEventData& event) {
    event.UseDragThreshold = false;  // steering starts with the first pixel of movement
}

void Joystick::OnDrag(PointerEventData& event) {
    if (_held && event.PointerId == _pointer) {
        Follow(event.Position);
    }
}

void Joystick::OnPointerUp(PointerEventData& event) {
    // The release of another pointer must not end the steering.
    if (_held && event.PointerId == _pointer) {
        Rest();
    }
}

void Joystick::Follow(glm::vec2 pixel) {
    RectTransform* background = Background.Get();
    const std::optional<UiFrame> frame = background != nullptr ? background->Frame() : std::nullopt;
    if (!frame) {
        return;
    }
    const glm::vec2 centre = frame->ToPixels(frame->PivotPoint());
    const render::RectPx rect = frame->PixelRect();
    const float radius = std::min(rect.W, rect.H) * 0.5f * std::max(HandleRange, 0.01f);
    // Also catches NaN; a background without size would make the division below meaningless.
    if (!(radius > 0.0f)) {
        return;
    }
    glm::vec2 d = (pixel - centre) / radius;
    const float length = glm::length(d);
    // Holds the knob on the circle when the pointer leaves it. The length keeps its old value,
    // hence the second limit for the magnitude.
    if (length > 1.0f) {
        d /= length;
    }
    if (RectTransform* knob = Knob.Get()) {
        knob->MovePivotToScreen(centre + d * radius);
    }
    _raw = {d.x, -d.y};  // screen y grows downwards; up steers ahead
    const float magnitude = std::min(length, 1.0f);
    // The upper limit keeps 1 - dead well above zero for the division.
    const float dead = std::clamp(DeadZone, 0.0f, 0.95f);
    if (magnitude <= dead || !(magnitude > 0.0f)) {
        _value = glm::vec2(0.0f);
    } else {
        // Direction times rescaled strength: with a dead zone of 0.1, a magnitude of 0.55 gives
        // 0.45 / 0.9 = 0.5, and 1 still gives 1.
        _value = _raw / magnitude * ((magnitude - dead) / (1.0f - dead));
    }
}

}  // namespace engine::ui
