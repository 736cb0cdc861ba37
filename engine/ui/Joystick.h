// The on-screen joystick: a press in its area (mouse or touch) grabs it, the knob follows the
// pointer within the background's radius, and the deflection reads as horizontal and vertical
// in [-1, 1] (up positive) past a dead zone. Letting go, losing the pointer or hiding it
// returns it to rest.
#pragma once

#include <glm/vec2.hpp>

#include <cstdint>

#include "engine/core/Handle.h"
#include "engine/scene/Component.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

enum class JoystickMode : std::uint8_t {
    Fixed,     // the background stays where it was authored
    Floating,  // the background jumps to where the press lands in the area
};

class Joystick : public Component,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IInitializePotentialDragHandler,
                 public IDragHandler {
public:
    // The ring the knob moves in (pivot at its centre) and the knob (a child of it, anchored
    // at its centre).
    Handle<RectTransform> Background;
    Handle<RectTransform> Knob;
    JoystickMode Mode = JoystickMode::Floating;
    // Knob travel in background radii.
    float HandleRange = 1.0f;
    // Deflections below this share of the radius read as rest; beyond it the output is rescaled
    // so it starts from 0 rather than jumping.
    float DeadZone = 0.1f;

    float Horizontal() const { return _value.x; }
    float Vertical() const { return _value.y; }
    glm::vec2 Value() const { return _value; }
    // The deflection before the dead zone (x right, y up), for drawing or tests.
    glm::vec2 RawDeflection() const { return _raw; }
    bool IsHeld() const { return _held; }

    void OnEnable() override;
    void OnDisable() override;
    void OnPointerDown(PointerEventData& event) override;
    void OnPointerUp(PointerEventData& event) override;
    void OnInitializePotentialDrag(PointerEventData& event) override;
    void OnDrag(PointerEventData& event) override;

private:
    void Follow(glm::vec2 pixel);
    void Rest();

    bool _held = false;
    int _pointer = 0;
    glm::vec2 _raw{0.0f};
    glm::vec2 _value{0.0f};
    bool _restSaved = false;
    glm::vec2 _backgroundRest{0.0f};
    glm::vec2 _knobRest{0.0f};
};

}  // namespace engine::ui
