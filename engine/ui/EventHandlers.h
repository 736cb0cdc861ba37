// What the event system tells controls: pointer, navigation and keyboard event data, and the
// handler interfaces a component implements to receive them. A component may implement any
// mix; every enabled component of the receiving object that implements a handler gets it.
#pragma once

#include <glm/vec2.hpp>

#include "engine/core/Handle.h"
#include "engine/input/Input.h"

namespace engine {
class GameObject;
}

namespace engine::ui {

// Pointer ids: the mouse buttons are negative, touches use their finger id (0 and up).
constexpr int kMouseLeft = -1;
constexpr int kMouseRight = -2;
constexpr int kMouseMiddle = -3;

struct PointerEventData {
    int PointerId = kMouseLeft;
    MouseButton Button = MouseButton::Left;
    bool IsTouch = false;
    glm::vec2 Position{0.0f};       // window pixels
    glm::vec2 Delta{0.0f};          // window pixels since this pointer's previous event
    glm::vec2 PressPosition{0.0f};  // window pixels where it went down
    glm::vec2 ScrollDelta{0.0f};    // wheel steps (y up positive)
    // Window pixels per logical pixel of the canvas under the press (or the pointer).
    float CanvasScale = 1.0f;
    Handle<GameObject> Hovered;  // topmost raycast target under the pointer
    Handle<GameObject> Pressed;  // the object that took the press
    Handle<GameObject> Dragged;  // the object that takes the drag
    bool Dragging = false;
    // Cleared once a drag is handed to another object than the pressed one.
    bool EligibleForClick = false;
    // A press handler may clear it to get drag events from the first movement on.
    bool UseDragThreshold = true;
    bool Used = false;

    glm::vec2 LogicalDelta() const { return Delta / (CanvasScale > 0.0f ? CanvasScale : 1.0f); }
};

// Selection, submit and cancel.
struct BaseEventData {
    bool Used = false;
};

// Keyboard, d-pad or stick navigation; y points down (up is (0, -1)).
struct MoveEventData {
    glm::ivec2 Direction{0};
    bool Used = false;  // set by a control that consumed it (a slider stepping)
};

class IPointerEnterHandler {
public:
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& event) = 0;
};
class IPointerExitHandler {
public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& event) = 0;
};
class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& event) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& event) = 0;
};
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& event) = 0;
};
// Sent to the drag handler when a press starts, before any movement (scroll views stop their
// inertia here).
class IInitializePotentialDragHandler {
public:
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData& event) = 0;
};
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& event) = 0;
};
// Implementing this makes an object a drag target; begin and end are optional.
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& event) = 0;
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& event) = 0;
};
class IScrollHandler {
public:
    virtual ~IScrollHandler() = default;
    virtual void OnScroll(PointerEventData& event) = 0;
};
class ISelectHandler {
public:
    virtual ~ISelectHandler() = default;
    virtual void OnSelect(BaseEventData& event) = 0;
};
class IDeselectHandler {
public:
    virtual ~IDeselectHandler() = default;
    virtual void OnDeselect(BaseEventData& event) = 0;
};
class IMoveHandler {
public:
    virtual ~IMoveHandler() = default;
    virtual void OnMove(MoveEventData& event) = 0;
};
class ISubmitHandler {
public:
    virtual ~ISubmitHandler() = default;
    virtual void OnSubmit(BaseEventData& event) = 0;
};
class ICancelHandler {
public:
    virtual ~ICancelHandler() = default;
    virtual void OnCancel(BaseEventData& event) = 0;
};
// The selected object takes keys and text itself while it wants them (an input field being
// edited): navigation, submit and cancel keys then go to it instead.
class IKeyboardHandler {
public:
    virtual ~IKeyboardHandler() = default;
    virtual bool WantsKeyboard() const = 0;
    // Key downs (with repeats), key ups, committed text and composition, in order.
    virtual void OnKeyboardEvent(const InputEvent& event) = 0;
};

}  // namespace engine::ui
