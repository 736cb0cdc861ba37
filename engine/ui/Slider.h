// A slider (volumes): a value between Min and Max set by pressing or dragging along its
// rectangle, or stepped with left/right keys, d-pad and stick. It moves a fill rectangle and a
// handle by their anchors.
#pragma once

#include <cstdint>

#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

namespace engine::ui {

enum class SliderDirection : std::uint8_t { LeftToRight, RightToLeft, TopToBottom, BottomToTop };

class Slider : public Selectable,
               public IInitializePotentialDragHandler,
               public IDragHandler,
               public IMoveHandler {
public:
    float Min = 0.0f;
    float Max = 1.0f;
    bool WholeNumbers = false;
    SliderDirection Direction = SliderDirection::LeftToRight;
    // One key step; 0 takes a tenth of the range (1 with whole numbers).
    float StepSize = 0.0f;
    // Stretched from the start to the value, and placed at the value (both optional).
    Handle<RectTransform> FillRect;
    Handle<RectTransform> HandleRect;
    Event<float> OnValueChanged;

    float Value() const { return _value; }
    void SetValue(float value);
    void SetValueWithoutNotify(float value);
    float NormalizedValue() const;
    void SetNormalizedValue(float t);

    void OnEnable() override;
    void OnPointerDown(PointerEventData& event) override;
    void OnInitializePotentialDrag(PointerEventData& event) override;
    void OnDrag(PointerEventData& event) override;
    void OnMove(MoveEventData& event) override;

private:
    bool Horizontal() const {
        return Direction == SliderDirection::LeftToRight ||
               Direction == SliderDirection::RightToLeft;
    }
    bool Reversed() const {
        return Direction == SliderDirection::RightToLeft ||
               Direction == SliderDirection::BottomToTop;
    }
    void Set(float value, bool notify);
    void SetFromPointer(glm::vec2 pixel);
    void UpdateVisuals();

    float _value = 0.0f;
};

}  // namespace engine::ui
