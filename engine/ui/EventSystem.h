// Routes this frame's input to the controls: pointers (mouse buttons and touches) are hit
// against raycast targets in reverse draw order and turned into enter/exit, down/up, click,
// drag and scroll events; keys and the gamepad move the selection between selectables, submit
// and cancel. It keeps handles only, so a control destroyed by its own handler is safe.
#pragma once

#include <glm/vec2.hpp>

#include <map>
#include <memory>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/input/Input.h"
#include "engine/render/RenderTypes.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/UiSystem.h"

namespace engine {
class GameObject;
}

namespace engine::ui {

class Selectable;

// One raycast target as the last hit list saw it.
struct HitTarget {
    Handle<GameObject> Object;
    render::RectPx Rect;
    bool Clipped = false;
    render::RectPx Clip;
    float CanvasScale = 1.0f;
};

class EventSystem {
public:
    // The event system of the current engine (a new engine gets a fresh one).
    static EventSystem& Current();

    // A press becomes a drag after moving this many logical pixels (of the pressed canvas).
    float DragThreshold = 10.0f;
    // Stick navigation: deflection that counts, first repeat and later repeats (seconds).
    float StickThreshold = 0.5f;
    float RepeatDelay = 0.4f;
    float RepeatInterval = 0.12f;

    GameObject* SelectedObject() const;
    // Sends deselect to the old and select to the new object. `byNavigation` shows the focus
    // ring (keys and gamepad); a pointer press hides it.
    void SetSelectedObject(GameObject* object, bool byNavigation = false);
    bool NavigationHighlight() const { return _navigationHighlight; }
    // True while the selected control takes the keyboard itself (an input field editing):
    // game code then leaves keys alone.
    bool KeyboardCaptured() const;
    // Whether a pointer is over a raycast target now (the mouse by default).
    bool IsPointerOverUi(int pointerId = kMouseLeft) const;
    // The topmost raycast target at a window pixel, from this frame's hit list.
    GameObject* RaycastTop(glm::vec2 pixel) const;
    // The targets of the last hit list, in draw order.
    const std::vector<HitTarget>& HitList() const { return _hits; }
    // Rebuilds the hit list against a viewport (done at the start of every Process).
    void RebuildHitList(const UiViewport& viewport);

    // One frame of input; ui::ProcessInput calls it.
    void Process(const InputState& input, const UiViewport& viewport);

    // The selectable the navigation would move to from `from` in `direction` (y down), or
    // nullptr. Explicit links of `from` win over the nearest candidate.
    Selectable* FindSelectable(const Selectable& from, glm::ivec2 direction) const;
    // The selectable keys and the gamepad start from when nothing is selected: the top-left
    // one of the topmost canvas that has any.
    Selectable* FirstSelectable() const;

private:
    struct Pointer {
        PointerEventData Data;
        std::vector<Handle<GameObject>> Hover;  // hit object and its ancestors, deepest first
        Handle<GameObject> ClickTarget;
        bool Down = false;
    };

    Pointer& PointerFor(int id);
    const HitTarget* HitAt(glm::vec2 pixel) const;
    void UpdateHover(Pointer& pointer, GameObject* hit);
    void ClearHover(Pointer& pointer);
    void MovePointer(Pointer& pointer, glm::vec2 position);
    void PressPointer(Pointer& pointer, glm::vec2 position);
    // `cancelled`: let go without a click (focus loss).
    void ReleasePointer(Pointer& pointer, glm::vec2 position, bool cancelled = false);
    void Scroll(glm::vec2 position, glm::vec2 delta);
    void HandleKeyOrPad(const InputEvent& event);
    void Navigate(glm::ivec2 direction);
    void Submit();
    void Cancel();
    void StickNavigation(const InputState& input, float dt);

    std::map<int, Pointer> _pointers;
    std::vector<HitTarget> _hits;
    Handle<GameObject> _selected;
    bool _navigationHighlight = false;
    glm::ivec2 _stickDirection{0};
    float _stickTimer = 0.0f;
};

}  // namespace engine::ui
