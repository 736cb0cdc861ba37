// Slider values, pointer mapping and visuals.
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/GameObject.h"

namespace engine::ui {

// Holds a number limited by Min and Max and mirrors it in the anchors of a fill and a handle.
// Code, pointer and key input all end in Set, which limits and rounds the number, updates the
// visuals and raises OnValueChanged if a notifying call really changed it. Pointer input becomes a
// 0 to 1 fraction first, while keys add a step to the current value. Min, Max and Direction are
// plain fields, so the visuals catch up with an edit at the next Set or enable.
void Slider::SetValue(float value) {
    Set(value, true);
}

void Slider::SetValueWithoutNotify(float value) {
    Set(value, false);
}

// The range keeps its sign, so swapped limits work: Min 10, Max 0 and value 7 give -3 / -10 = 0.3.
float Slider::NormalizedValue() const {
    const float range = Max - Min;
    return std::abs(range) > 1e-9f ? std::clamp((_value - Min) / range, 0.0f, 1.0f) : 0.0f;
}

void Slider::SetNormalizedValue(float t) {
    SetValue(Min + (Max - Min) * std::clamp(t, 0.0f, 1.0f));
}

void Slider::Set(float value, bool notify) {
    // A NaN would pass through the clamp and, being unequal to itself, count as a change on each
    // call.
    if (!std::isfinite(value)) {
        return;
    }
    const float lo = std::min(Min, Max);
    const float hi = std::max(Min, Max);
    value = std::clamp(value, lo, hi);
    if (WholeNumbers) {
        value = std::round(value);
    }
    // Compared after clamping and rounding, so with whole numbers a drag from 3.2 to 3.4 stays at
    // 3 and raises nothing.
    const bool changed = value != _value;
    _value = value;
    UpdateVisuals();
    if (changed && notify) {
        OnValueChanged.Raise(_value);
    }
}

void Slider::UpdateVisuals() {
    const float t = NormalizedValue();
    // Anchors count from the left or top, so a reversed slider at 0.3 has its handle at 0.7 and
    // its fill from 0.7 to 1.
    const float along = Reversed() ? 1.0f - t : t;
    if (RectTransform* fill = FillRect.Get()) {
        // The fill spans from the slider's start to the value.
        if (Horizontal()) {
            fill->AnchorMin = {Reversed() ? along : 0.0f, 0.0f};
            fill->AnchorMax = {Reversed() ? 1.0f : along, 1.0f};
        } else {
            fill->AnchorMin = {0.0f, Reversed() ? along : 0.0f};
            fill->AnchorMax = {1.0f, Reversed() ? 1.0f : along};
        }
    }
    if (RectTransform* handle = HandleRect.Get()) {
        if (Horizontal()) {
            handle->AnchorMin = {along, 0.0f};
            handle->AnchorMax = {along, 1.0f};
        } else {
            handle->AnchorMin = {0.0f, along};
            handle->AnchorMax = {1.0f, along};
        }
    }
}

void Slider::OnEnable() {
    Selectable::OnEnable();
    Set(_value, false);
}

void Slider::SetFromPointer(glm::vec2 pixel) {
    const RectTransform* rect = GetGameObject().GetComponent<RectTransform>();
    std::optional<UiFrame> frame = rect != nullptr ? rect->Frame() : std::nullopt;
    if (!frame) {
        return;
    }
    const glm::vec2 local = frame->ToLocal(pixel);
    const LocalRect& r = frame->Rect;
    float t = Horizontal() ? (r.Size.x > 0.0f ? (local.x - r.Min.x) / r.Size.x : 0.0f)
                           : (r.Size.y > 0.0f ? (local.y - r.Min.y) / r.Size.y : 0.0f);
    t = std::clamp(t, 0.0f, 1.0f);
    SetNormalizedValue(Reversed() ? 1.0f - t : t);
}

void Slider::OnPointerDown(PointerEventData& event) {
    Selectable::OnPointerDown(event);
    if (event.Button == MouseButton::Left && IsInteractable()) {
        SetFromPointer(event.Position);
    }
}

void Slider::OnInitializePotentialDrag(PointerEventData& event) {
    event.UseDragThreshold = false;  // the value follows the finger from the first pixel
}

void Slider::OnDrag(PointerEventData& event) {
    if (event.Button == MouseButton::Left && IsInteractable()) {
        SetFromPointer(event.Position);
    }
}

void Slider::OnMove(MoveEventData& event) {
    if (!IsInteractable()) {
        return;
    }
    const int along = Horizontal() ? event.Direction.x : event.Direction.y;
    if (along == 0) {
        return;  // the other axis navigates away
    }
    float step = StepSize > 0.0f ? StepSize : (WholeNumbers ? 1.0f : (Max - Min) * 0.1f);
    // Screen right and down increase a left-to-right / top-to-bottom slider.
    const float sign = (Reversed() ? -1.0f : 1.0f) * static_cast<float>(along);
    // The last factor steers towards Max even when it lies below Min: from 10 to 0 in steps of 1,
    // a right press takes 7 to 6.
    SetValue(_value + sign * std::abs(step) * (Max >= Min ? 1.0f : -1.0f));
    event.Used = true;
}

}  // namespace engine::ui
