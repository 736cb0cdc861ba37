// Pointer routing (hit list, hover chains, press, drag, click, scroll) and the selection.
// Keyboard and gamepad navigation live in Navigation.cpp.
#include "engine/ui/EventSystem.h"

#include <glm/geometric.hpp>

#include "engine/core/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/EventDispatch.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiWalk.h"

namespace engine::ui {

namespace {

// Turns each frame's input events into calls on interface handlers. Process rebuilds the hit list,
// then replays the events in order through per-pointer state: a press records who took the press,
// the click and the drag, moves use that record to start and feed a drag, and the release settles
// up, click and end of drag before clearing it. The selection is a single handle shared by presses
// and key navigation. Handlers can change the scene in the middle of all this, so state is held in
// handles and looked up again after calls out.
struct EventSystemSlot {
    std::uint64_t EngineSerial = 0;
    std::unique_ptr<EventSystem> System;
};

// Gives each button its own press and drag state. Buttons other than right and middle share the
// left pointer's id.
int MousePointerId(MouseButton button) {
    switch (button) {
        case MouseButton::Right:
            return kMouseRight;
        case MouseButton::Middle:
            return kMouseMiddle;
        default:
            return kMouseLeft;
    }
}

// The object and its ancestors up to (and with) its root canvas's object, deepest first.
std::vector<Handle<GameObject>> ChainOf(GameObject* hit) {
    std::vector<Handle<GameObject>> chain;
    if (hit == nullptr) {
        return chain;
    }
    // Without a root canvas the walk does not stop early and the chain runs to the top of the
    // hierarchy.
    const Canvas* root = RootCanvasOf(*hit);
    for (Transform* t = &hit->GetTransform(); t != nullptr; t = t->Parent()) {
        chain.emplace_back(&t->GetGameObject());
        if (root != nullptr && &t->GetGameObject() == &root->GetGameObject()) {
            break;
        }
    }
    return chain;
}

bool Contains(const std::vector<Handle<GameObject>>& chain, const Handle<GameObject>& h) {
    for (const auto& c : chain) {
        if (c == h) {
            return true;
        }
    }
    return false;
}

}  // namespace

// The system is created on first use and replaced when the engine serial differs from the stored
// one, with 0 standing for no engine. Replacing destroys the previous system with its selection
// and pointers, so a reference obtained here must not be kept from one engine to the next.
EventSystem& EventSystem::Current() {
    static EventSystemSlot slot;
    Engine* engine = Engine::Current();
    const std::uint64_t serial = engine != nullptr ? engine->Serial() : 0;
    if (!slot.System || slot.EngineSerial != serial) {
        slot.System = std::make_unique<EventSystem>();
        slot.EngineSerial = serial;
    }
    return *slot.System;
}

// An object already being destroyed counts as no selection, so callers need not check for it, and
// it gets no deselect event when the selection moves on.
GameObject* EventSystem::SelectedObject() const {
    GameObject* o = _selected.Get();
    return o != nullptr && !o->IsDestroying() ? o : nullptr;
}

void EventSystem::SetSelectedObject(GameObject* object, bool byNavigation) {
    GameObject* old = SelectedObject();
    // Set before the early return below, so selecting the same object again still switches the
    // focus ring on or off, for example when a key takes over from the mouse.
    _navigationHighlight = object != nullptr && byNavigation;
    if (old == object) {
        return;
    }
    // Stored before any handler runs: a deselect handler that asks for the selection sees the new
    // object, and one that selects something else overwrites this value, which the checks below
    // detect.
    _selected = Handle<GameObject>(object);
    if (old != nullptr) {
        BaseEventData data;
        Execute<IDeselectHandler>(old, [&](IDeselectHandler& h) { h.OnDeselect(data); });
    }
    // A deselect handler may have selected something else; only the latest choice stands.
    if (object != nullptr && SelectedObject() == object) {
        BaseEventData data;
        Execute<ISelectHandler>(object, [&](ISelectHandler& h) { h.OnSelect(data); });
    }
    // Keys and the gamepad may select a row scrolled out of sight: bring it into view.
    if (object != nullptr && byNavigation && SelectedObject() == object) {
        const RectTransform* rect = object->GetComponent<RectTransform>();
        // Goes from the innermost scroll view outwards without stopping at the first, so a row in
        // a nested list is revealed in each enclosing enabled view. An object with no
        // RectTransform skips the loop.
        for (Transform* t = object->GetTransform().Parent(); t != nullptr && rect != nullptr;
             t = t->Parent()) {
            if (ScrollRect* scroll = t->GetGameObject().GetComponent<ScrollRect>();
                scroll != nullptr && scroll->IsActiveAndEnabled()) {
                scroll->EnsureVisible(*rect);
            }
        }
    }
}

// One enabled component that wants the keyboard is enough. The answer is asked for afresh on each
// call, so it follows a control that starts or stops editing while it stays selected.
bool EventSystem::KeyboardCaptured() const {
    GameObject* selected = SelectedObject();
    if (selected == nullptr) {
        return false;
    }
    for (std::size_t i = 0; i < selected->ComponentCount(); ++i) {
        Component* c = selected->ComponentAt(i);
        if (auto* k = dynamic_cast<IKeyboardHandler*>(c);
            k != nullptr && c->IsActiveAndEnabled() && k->WantsKeyboard()) {
            return true;
        }
    }
    return false;
}

// Looks the id up with find instead of PointerFor, so asking about an unknown pointer creates no
// entry and gives false.
bool EventSystem::IsPointerOverUi(int pointerId) const {
    const auto it = _pointers.find(pointerId);
    return it != _pointers.end() && it->second.Data.Hovered.Get() != nullptr;
}

// Entries are appended as the walk visits objects, which is draw order, and HitAt relies on that
// by searching from the back. Each entry copies the rectangle, clip and scale of this moment, so
// changes handlers make to the layout show up only at the next rebuild.
void EventSystem::RebuildHitList(const UiViewport& viewport) {
    _hits.clear();
    auto visit = [&](GameObject& object, const UiFrame& frame, const WalkState& state) {
        if (!state.BlocksRaycasts) {
            return;
        }
        for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
            auto* g = dynamic_cast<Graphic*>(object.ComponentAt(i));
            if (g != nullptr && g->RaycastTarget && g->IsActiveAndEnabled()) {
                _hits.push_back({Handle<GameObject>(&object), frame.PixelRect(), state.Clipped,
                                 state.Clip, frame.CanvasScale});
                return;  // one entry per object is enough
            }
        }
    };
    auto leave = [](GameObject&, const UiFrame&, const WalkState&) {};
    WalkCanvases(viewport, visit, leave);
}

// Searches backwards so that the target drawn last wins. A masked target must contain the pixel in
// both its own rectangle and its clip, so the scrolled-out part of a row cannot be hit. The result
// points into the hit list and is valid only until the next rebuild.
const HitTarget* EventSystem::HitAt(glm::vec2 pixel) const {
    for (auto it = _hits.rbegin(); it != _hits.rend(); ++it) {
        GameObject* o = it->Object.Get();
        // Handlers may have hidden or destroyed objects since the list was built.
        if (o == nullptr || o->IsDestroying() || !o->ActiveInHierarchy()) {
            continue;
        }
        if (it->Rect.Contains(pixel) && (!it->Clipped || it->Clip.Contains(pixel))) {
            return &*it;
        }
    }
    return nullptr;
}

GameObject* EventSystem::RaycastTop(glm::vec2 pixel) const {
    const HitTarget* hit = HitAt(pixel);
    return hit != nullptr ? hit->Object.Get() : nullptr;
}

// Creates the entry on first use. References into a std::map survive the insertion of other keys,
// so callers may hold this one until that id is erased. Touch ids fall through to the left button,
// so controls treat a finger as a left press.
EventSystem::Pointer& EventSystem::PointerFor(int id) {
    Pointer& p = _pointers[id];
    p.Data.PointerId = id;
    p.Data.Button = id == kMouseRight    ? MouseButton::Right
                    : id == kMouseMiddle ? MouseButton::Middle
                                         : MouseButton::Left;
    return p;
}

void EventSystem::ClearHover(Pointer& pointer) {
    std::vector<Handle<GameObject>> old = std::move(pointer.Hover);
    // A moved-from vector has unspecified contents, so it is emptied explicitly. Both this and the
    // hovered handle are reset before the exit handlers run, which therefore already see the
    // pointer over nothing.
    pointer.Hover.clear();
    pointer.Data.Hovered = {};
    for (const auto& h : old) {
        Execute<IPointerExitHandler>(
            h.Get(), [&](IPointerExitHandler& x) { x.OnPointerExit(pointer.Data); });
    }
}

// Compares the old and new ancestor chains and notifies only the difference, exits first. Moving
// from button A to button B in the same panel sends exit to A and enter to B, while the panel and
// the canvas, present in both chains, hear nothing. The new state is stored before any handler is
// called.
void EventSystem::UpdateHover(Pointer& pointer, GameObject* hit) {
    std::vector<Handle<GameObject>> chain = ChainOf(hit);
    std::vector<Handle<GameObject>> old = std::move(pointer.Hover);
    pointer.Hover = chain;
    pointer.Data.Hovered = Handle<GameObject>(hit);
    for (const auto& h : old) {
        if (!Contains(chain, h)) {
            Execute<IPointerExitHandler>(
                h.Get(), [&](IPointerExitHandler& x) { x.OnPointerExit(pointer.Data); });
        }
    }
    for (const auto& h : chain) {
        if (!Contains(old, h)) {
            Execute<IPointerEnterHandler>(
                h.Get(), [&](IPointerEnterHandler& x) { x.OnPointerEnter(pointer.Data); });
        }
    }
}

void EventSystem::MovePointer(Pointer& pointer, glm::vec2 position) {
    PointerEventData& d = pointer.Data;
    d.Delta = position - d.Position;
    d.Position = position;
    const HitTarget* hit = HitAt(position);
    GameObject* hitObject = hit != nullptr ? hit->Object.Get() : nullptr;
    // A touch hovers only while it is down.
    if (!d.IsTouch || pointer.Down) {
        UpdateHover(pointer, hitObject);
    }
    if (!pointer.Down) {
        // The scale follows the hovered canvas only while the pointer is up. During a press it
        // stays that of the pressed canvas, so the drag threshold and logical deltas keep one unit
        // even when the pointer crosses onto another canvas.
        if (hit != nullptr) {
            d.CanvasScale = hit->CanvasScale;
        }
        return;
    }
    GameObject* dragged = d.Dragged.Get();
    if (dragged == nullptr || dragged->IsDestroying()) {
        return;
    }
    d.Used = false;
    if (!d.Dragging) {
        // The threshold is in logical pixels and the distance in window pixels, hence the scale:
        // 10 logical pixels at a scale of 1.5 need 15 window pixels of movement. The distance is
        // measured from the press position, so slow movement adds up over several events.
        const float threshold = DragThreshold * d.CanvasScale;
        const bool far = glm::length(position - d.PressPosition) >= threshold;
        if (d.UseDragThreshold && !far) {
            return;
        }
        d.Dragging = true;
        Execute<IBeginDragHandler>(dragged, [&](IBeginDragHandler& h) { h.OnBeginDrag(d); });
        GameObject* pressed = d.Pressed.Get();
        if (pressed != nullptr && pressed != dragged) {
            // The drag belongs to another object now (a scroll view under a button): the
            // button is let go and will not click.
            Execute<IPointerUpHandler>(pressed, [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
            d.EligibleForClick = false;
            d.Pressed = {};
            pointer.ClickTarget = {};
        }
    }
    // Fetched again because the begin-drag or pointer-up handler may have destroyed the object.
    // The movement that starts the drag also delivers the first drag event.
    if (GameObject* target = d.Dragged.Get(); target != nullptr) {
        Execute<IDragHandler>(target, [&](IDragHandler& h) { h.OnDrag(d); });
    }
}

void EventSystem::PressPointer(Pointer& pointer, glm::vec2 position) {
    PointerEventData& d = pointer.Data;
    if (pointer.Down) {
        ReleasePointer(pointer, position);  // a lost release (focus change): finish it first
    }
    // Set before the move so that a touch, which hovers only while down, gets its enter events
    // ahead of the press. No drag target is recorded yet, so this move cannot start a drag.
    pointer.Down = true;
    MovePointer(pointer, position);
    const HitTarget* hit = HitAt(position);
    GameObject* over = hit != nullptr ? hit->Object.Get() : nullptr;
    d.PressPosition = position;
    // The jump to the press position is not a drag movement, so down handlers see a zero delta.
    d.Delta = glm::vec2(0.0f);
    d.CanvasScale = hit != nullptr ? hit->CanvasScale : d.CanvasScale;
    d.Dragging = false;
    d.EligibleForClick = true;
    d.UseDragThreshold = true;
    d.Used = false;

    // Pressing somewhere else than the selection drops it; a selectable selects itself.
    if (FindHandler<ISelectHandler>(over) != SelectedObject()) {
        SetSelectedObject(nullptr);
    }
    _navigationHighlight = false;

    GameObject* pressed = FindHandler<IPointerDownHandler>(over);
    GameObject* click = FindHandler<IPointerClickHandler>(over);
    // An object that handles only clicks is still recorded as pressed. Without this fallback, a
    // scroll view taking over the drag would find nothing pressed and leave the click eligible.
    d.Pressed = Handle<GameObject>(pressed != nullptr ? pressed : click);
    pointer.ClickTarget = Handle<GameObject>(click);
    d.Dragged = Handle<GameObject>(FindHandler<IDragHandler>(over));
    if (pressed != nullptr) {
        Execute<IPointerDownHandler>(pressed, [&](IPointerDownHandler& h) { h.OnPointerDown(d); });
    }
    if (GameObject* dragged = d.Dragged.Get(); dragged != nullptr && !dragged->IsDestroying()) {
        Execute<IInitializePotentialDragHandler>(
            dragged, [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(d); });
    }
    // Immediate drags (a joystick) begin on the press itself.
    if (!d.UseDragThreshold && pointer.Down) {
        MovePointer(pointer, position);
    }
}

void EventSystem::ReleasePointer(Pointer& pointer, glm::vec2 position, bool cancelled) {
    PointerEventData& d = pointer.Data;
    if (!pointer.Down) {
        MovePointer(pointer, position);
        return;
    }
    // Moves while the pointer still counts as down, so the last stretch of movement reaches the
    // drag target, or even starts the drag, before the release is handled.
    MovePointer(pointer, position);
    pointer.Down = false;
    d.Used = false;
    if (cancelled) {
        d.EligibleForClick = false;
    }
    // Empty when a drag by another object already let the pressed one go, so that object does not
    // get a second pointer-up.
    if (GameObject* pressed = d.Pressed.Get()) {
        Execute<IPointerUpHandler>(pressed, [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
    }
    GameObject* click = pointer.ClickTarget.Get();
    const HitTarget* hit = HitAt(position);
    GameObject* over = hit != nullptr ? hit->Object.Get() : nullptr;
    // The click needs the release to bubble to the same handler as the press: pressing a button's
    // label and releasing on its icon still clicks, releasing beside the button does not.
    if (click != nullptr && d.EligibleForClick && !click->IsDestroying() &&
        FindHandler<IPointerClickHandler>(over) == click) {
        Execute<IPointerClickHandler>(click, [&](IPointerClickHandler& h) { h.OnPointerClick(d); });
    }
    // End drag goes out only if the threshold was passed, pairing it with begin drag. The handles
    // are cleared after this, so the up, click and end handlers can still read who was pressed and
    // dragged.
    if (GameObject* dragged = d.Dragged.Get(); dragged != nullptr && d.Dragging) {
        Execute<IEndDragHandler>(dragged, [&](IEndDragHandler& h) { h.OnEndDrag(d); });
    }
    d.Pressed = {};
    d.Dragged = {};
    d.Dragging = false;
    d.EligibleForClick = false;
    pointer.ClickTarget = {};
    if (d.IsTouch) {
        ClearHover(pointer);
    }
}

// Wheel events borrow the left mouse pointer's data. The scroll delta is reset afterwards so that
// later move or press events do not carry it.
void EventSystem::Scroll(glm::vec2 position, glm::vec2 delta) {
    Pointer& pointer = PointerFor(kMouseLeft);
    PointerEventData& d = pointer.Data;
    d.ScrollDelta = delta;
    d.Used = false;
    if (GameObject* target = FindHandler<IScrollHandler>(RaycastTop(position))) {
        Execute<IScrollHandler>(target, [&](IScrollHandler& h) { h.OnScroll(d); });
    }
    d.ScrollDelta = glm::vec2(0.0f);
}

void EventSystem::Process(const InputState& input, const UiViewport& viewport) {
    RebuildHitList(viewport);
    bool mouseMoved = false;
    using T = InputEvent::Type;
    for (const InputEvent& e : input.Events()) {
        switch (e.Kind) {
            case T::MouseMove: {
                mouseMoved = true;
                // Every mouse pointer shares the position; hover follows the left one.
                for (int id : {kMouseRight, kMouseMiddle}) {
                    if (auto it = _pointers.find(id); it != _pointers.end() && it->second.Down) {
                        MovePointer(it->second, e.Position);
                    }
                }
                MovePointer(PointerFor(kMouseLeft), e.Position);
                break;
            }
            case T::MouseDown:
                mouseMoved = true;
                PressPointer(PointerFor(MousePointerId(e.Button)), e.Position);
                break;
            case T::MouseUp:
                mouseMoved = true;
                ReleasePointer(PointerFor(MousePointerId(e.Button)), e.Position, e.Cancelled);
                break;
            case T::MouseWheel:
                Scroll(input.MousePosition(), e.Wheel);
                break;
            case T::TouchDown: {
                // The mask keeps the low 30 bits, so the id fits an int and is never negative,
                // which keeps it apart from the mouse ids -1 to -3. The same mask must be used for
                // down, move and up, or a finger would lose its pointer.
                Pointer& p = PointerFor(static_cast<int>(e.Finger & 0x3FFFFFFF));
                p.Data.IsTouch = true;
                // Set ahead of the press so that the move inside it computes a zero delta instead
                // of a jump from the origin.
                p.Data.Position = e.Position;
                PressPointer(p, e.Position);
                break;
            }
            case T::TouchMove: {
                Pointer& p = PointerFor(static_cast<int>(e.Finger & 0x3FFFFFFF));
                p.Data.IsTouch = true;
                MovePointer(p, e.Position);
                break;
            }
            case T::TouchUp: {
                const int id = static_cast<int>(e.Finger & 0x3FFFFFFF);
                Pointer& p = PointerFor(id);
                p.Data.IsTouch = true;
                ReleasePointer(p, e.Position, e.Cancelled);
                _pointers.erase(id);  // finger ids are not reused for long
                break;
            }
            default:
                HandleKeyOrPad(e);
                break;
        }
    }
    // Unscaled time keeps the stick's repeat rate independent of the game's time scale. With no
    // engine, a sixtieth of a second stands in.
    const float dt = Engine::Current() != nullptr ? Engine::Current()->GetTime().UnscaledDeltaTime
                                                  : 1.0f / 60.0f;
    StickNavigation(input, dt);
    // Controls move and appear under a still mouse too: keep its hover current.
    if (!mouseMoved && input.MousePosition().x >= 0.0f && input.MousePosition().y >= 0.0f) {
        Pointer& mouse = PointerFor(kMouseLeft);
        mouse.Data.Position = input.MousePosition();
        const HitTarget* hit = HitAt(mouse.Data.Position);
        UpdateHover(mouse, hit != nullptr ? hit->Object.Get() : nullptr);
    }
}

}  // namespace engine::ui
