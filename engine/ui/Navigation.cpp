// Keyboard and gamepad side of the event system: arrow keys, d-pad and stick move the
// selection to the nearest selectable in that direction; Enter/Space/A submit, Escape/B cancel;
// a control that captures the keyboard (an input field editing) gets the keys instead.
#include <glm/geometric.hpp>

#include <cmath>
#include <limits>
#include <optional>

#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventDispatch.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiLayout.h"

namespace engine::ui {

namespace {

// Directions are in window terms, with y growing downwards. Zero means the key is no direction
// key, which HandleKeyOrPad tests for.
glm::ivec2 KeyDirection(Key key) {
    switch (key) {
        case Key::Up:
            return {0, -1};
        case Key::Down:
            return {0, 1};
        case Key::Left:
            return {-1, 0};
        case Key::Right:
            return {1, 0};
        default:
            return {0, 0};
    }
}

glm::ivec2 PadDirection(PadButton button) {
    switch (button) {
        case PadButton::DpadUp:
            return {0, -1};
        case PadButton::DpadDown:
            return {0, 1};
        case PadButton::DpadLeft:
            return {-1, 0};
        case PadButton::DpadRight:
            return {1, 0};
        default:
            return {0, 0};
    }
}

// One test for the current control and for the targets, so the selection is not moved onto
// something that could not be left by the same rules.
bool Navigable(const Selectable& s) {
    return s.IsActiveAndEnabled() && !s.IsDestroying() && s.IsInteractable() &&
           s.Nav.Mode != NavigationMode::None;
}

std::optional<render::RectPx> RectOfSelectable(const Selectable& s) {
    if (auto frame = FrameOf(s.GetGameObject(), CurrentViewport())) {
        return frame->PixelRect();
    }
    return std::nullopt;
}

glm::vec2 Center(const render::RectPx& r) {
    return {r.X + r.W * 0.5f, r.Y + r.H * 0.5f};
}

}  // namespace

void EventSystem::HandleKeyOrPad(const InputEvent& e) {
    using T = InputEvent::Type;
    const bool keyboardEvent = e.Kind == T::KeyDown || e.Kind == T::KeyUp ||
                               e.Kind == T::TextInput || e.Kind == T::TextEditing;
    // While the keyboard is captured, keys go to the selected object alone and never navigate,
    // submit or cancel, even if the control ignores them. Pad events still pass on to the code
    // below.
    if (keyboardEvent && KeyboardCaptured()) {
        GameObject* selected = SelectedObject();
        Execute<IKeyboardHandler>(selected, [&](IKeyboardHandler& k) {
            if (k.WantsKeyboard()) {
                k.OnKeyboardEvent(e);
            }
        });
        return;
    }
    if (e.Kind == T::KeyDown) {
        // A held arrow key keeps moving through its repeats, while submit and cancel act only on
        // the first press.
        if (const glm::ivec2 dir = KeyDirection(e.KeyCode); dir != glm::ivec2(0)) {
            Navigate(dir);
        } else if (!e.Repeat && (e.KeyCode == Key::Enter || e.KeyCode == Key::Space)) {
            Submit();
        } else if (!e.Repeat && e.KeyCode == Key::Escape) {
            Cancel();
        }
    } else if (e.Kind == T::PadButtonDown) {
        if (const glm::ivec2 dir = PadDirection(e.Pad); dir != glm::ivec2(0)) {
            Navigate(dir);
        } else if (e.Pad == PadButton::A) {
            Submit();
        } else if (e.Pad == PadButton::B) {
            Cancel();
        }
    }
}

void EventSystem::StickNavigation(const InputState& input, float dt) {
    const float x = input.PadAxisValue(PadAxis::LeftX);
    const float y = input.PadAxisValue(PadAxis::LeftY);
    glm::ivec2 dir{0};
    // The stronger axis decides and a tie goes to horizontal: x 0.6 and y -0.7, with a threshold
    // of 0.5, give {0, -1}.
    if (std::max(std::abs(x), std::abs(y)) >= StickThreshold) {
        dir = std::abs(x) >= std::abs(y) ? glm::ivec2(x > 0.0f ? 1 : -1, 0)
                                         : glm::ivec2(0, y > 0.0f ? 1 : -1);
    }
    // Forgetting the direction at rest makes the next push count as new and act at once.
    if (dir == glm::ivec2(0)) {
        _stickDirection = dir;
        return;
    }
    // A new direction moves immediately and then waits the longer RepeatDelay before it repeats.
    if (dir != _stickDirection) {
        _stickDirection = dir;
        _stickTimer = RepeatDelay;
        Navigate(dir);
        return;
    }
    _stickTimer -= dt;
    if (_stickTimer <= 0.0f) {
        // Adding to the timer carries the overshoot along and keeps the rate even: at -0.02 with
        // an interval of 0.1 the next wait is 0.08.
        _stickTimer += RepeatInterval;
        if (_stickTimer <= 0.0f) {
            _stickTimer = RepeatInterval;  // a long stall repeats once, not a burst
        }
        Navigate(dir);
    }
}

void EventSystem::Navigate(glm::ivec2 direction) {
    GameObject* selected = SelectedObject();
    Selectable* current = selected != nullptr ? selected->GetComponent<Selectable>() : nullptr;
    // Without a usable selection there is nothing to move from, so the direction is dropped and
    // the first selectable is chosen.
    if (selected == nullptr || !selected->ActiveInHierarchy() || current == nullptr ||
        !Navigable(*current)) {
        // The first press only shows where the focus is.
        if (Selectable* first = FirstSelectable()) {
            SetSelectedObject(&first->GetGameObject(), true);
        }
        return;
    }
    MoveEventData move;
    move.Direction = direction;
    Execute<IMoveHandler>(selected, [&](IMoveHandler& h) { h.OnMove(move); });
    // The selected object gets the move first. If it uses the move or changes the selection
    // itself, the search for a neighbour is skipped, so one press does not act twice.
    if (move.Used || SelectedObject() != selected) {
        _navigationHighlight = true;
        return;
    }
    if (Selectable* next = FindSelectable(*current, direction)) {
        SetSelectedObject(&next->GetGameObject(), true);
    } else {
        // Nothing lies that way, so the selection stays, but the highlight still shows where it
        // is.
        _navigationHighlight = true;
    }
}

void EventSystem::Submit() {
    GameObject* selected = SelectedObject();
    if (selected == nullptr || !selected->ActiveInHierarchy()) {
        return;
    }
    BaseEventData data;
    Execute<ISubmitHandler>(selected, [&](ISubmitHandler& h) { h.OnSubmit(data); });
}

void EventSystem::Cancel() {
    GameObject* selected = SelectedObject();
    if (selected == nullptr || !selected->ActiveInHierarchy()) {
        return;
    }
    BaseEventData data;
    // Submit goes to the selected object itself, whereas the target here is whatever FindHandler
    // returns for it.
    Execute<ICancelHandler>(FindHandler<ICancelHandler>(selected),
                            [&](ICancelHandler& h) { h.OnCancel(data); });
}

Selectable* EventSystem::FindSelectable(const Selectable& from, glm::ivec2 direction) const {
    // Explicit links replace the search entirely: an empty link, or one to a control that is not
    // navigable, means no move, with no fall back to geometry.
    if (from.Nav.Mode == NavigationMode::Explicit) {
        const Handle<Selectable>& link = direction.y < 0   ? from.Nav.Up
                                         : direction.y > 0 ? from.Nav.Down
                                         : direction.x < 0 ? from.Nav.Left
                                                           : from.Nav.Right;
        Selectable* target = link.Get();
        return target != nullptr && Navigable(*target) ? target : nullptr;
    }
    const std::optional<render::RectPx> fromRect = RectOfSelectable(from);
    if (!fromRect) {
        return nullptr;
    }
    // The direction must not be zero, as normalizing it would give NaN. The key, pad and stick
    // paths check for that before they call Navigate.
    const glm::vec2 dir = glm::normalize(glm::vec2(direction));
    // Start from the edge the direction leaves through, so a wide neighbour beside a tall one
    // is judged from where the eye leaves the control.
    const glm::vec2 start = Center(*fromRect) + dir * glm::vec2(fromRect->W, fromRect->H) * 0.5f;
    const Canvas* canvas = RootCanvasOf(from.GetGameObject());
    Selectable* best = nullptr;
    float bestScore = 0.0f;
    for (Selectable* s : LiveSelectables()) {
        // Candidates must share the root canvas, so a move does not jump between separate
        // canvases.
        if (s == &from || !Navigable(*s) || RootCanvasOf(s->GetGameObject()) != canvas) {
            continue;
        }
        const std::optional<render::RectPx> rect = RectOfSelectable(*s);
        if (!rect || rect->W <= 0.0f || rect->H <= 0.0f) {
            continue;
        }
        const glm::vec2 to = Center(*rect) - start;
        const float along = glm::dot(dir, to);
        // Skips whatever has its centre behind the starting edge or level with it.
        if (along <= 0.0f) {
            continue;
        }
        // Favour near candidates that lie in the direction: along / distance squared.
        const float score = along / std::max(glm::dot(to, to), 1e-3f);
        // Strictly greater, so on a tie the earlier one in LiveSelectables stays.
        if (score > bestScore) {
            bestScore = score;
            best = s;
        }
    }
    return best;
}

Selectable* EventSystem::FirstSelectable() const {
    Selectable* best = nullptr;
    int bestOrder = std::numeric_limits<int>::min();
    glm::vec2 bestCenter{0.0f};
    for (Selectable* s : LiveSelectables()) {
        if (!Navigable(*s)) {
            continue;
        }
        const Canvas* canvas = RootCanvasOf(s->GetGameObject());
        const std::optional<render::RectPx> rect = RectOfSelectable(*s);
        if (canvas == nullptr || !rect) {
            continue;
        }
        const glm::vec2 c = Center(*rect);
        // The highest SortOrder wins, then the topmost centre, then the leftmost. Centres within
        // half a pixel in height count as one row, so at y 100.0 and 100.3 the smaller x decides.
        const bool better = canvas->SortOrder > bestOrder ||
                            (canvas->SortOrder == bestOrder &&
                             (c.y < bestCenter.y - 0.5f ||
                              (std::abs(c.y - bestCenter.y) <= 0.5f && c.x < bestCenter.x)));
        // The first candidate is taken unconditionally, because bestCenter holds no real position
        // yet.
        if (best == nullptr || better) {
            best = s;
            bestOrder = canvas->SortOrder;
            bestCenter = c;
        }
    }
    return best;
}

}  // namespace engine::ui
