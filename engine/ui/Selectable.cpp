// Selectable states, tints, the focus ring and the list of live selectables.
#include "engine/ui/Selectable.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiLayout.h"

namespace engine::ui {

namespace {

// Works out how a control looks from pointer flags, its interactable state and the current
// selection, and fades a graphic's tint to match. The pointer handlers mostly set flags; State
// derives the result afresh on each call, and LateUpdate moves the tint toward that state's
// colour. This list holds the ids of the enabled controls, added in OnEnable and removed in
// OnDisable, and LiveSelectables turns them back into pointers.
EngineComponentList g_selectables;

}  // namespace

std::vector<Selectable*> LiveSelectables() {
    std::vector<Selectable*> out;
    for (ComponentId id : g_selectables.Ids()) {
        // The cast holds because the list is private to this file and receives ids from
        // Selectable::OnEnable alone.
        out.push_back(static_cast<Selectable*>(ResolveComponent(id)));
    }
    return out;
}

bool Selectable::IsInteractable() const {
    if (!Interactable) {
        return false;
    }
    // Starts at the object itself and goes up to the root. One enabled group that is not
    // interactable blocks everything beneath it, and a nearer interactable group cannot undo that.
    for (const Transform* t = &GetTransform(); t != nullptr; t = t->Parent()) {
        const CanvasGroup* group = t->GetGameObject().GetComponent<CanvasGroup>();
        if (group != nullptr && group->Enabled() && !group->Interactable) {
            return false;
        }
    }
    return true;
}

bool Selectable::IsSelected() const {
    return EventSystem::Current().SelectedObject() == &GetGameObject();
}

SelectionState Selectable::State() const {
    if (!IsInteractable()) {
        return SelectionState::Disabled;
    }
    // Needs both flags: dragging off a held control ends the pressed look, and coming back before
    // release restores it.
    if (_pointerDown && _pointerInside) {
        return SelectionState::Pressed;
    }
    // A selection made with the mouse stays unmarked: only keys and the gamepad show it.
    if (IsSelected() && EventSystem::Current().NavigationHighlight()) {
        return SelectionState::Selected;
    }
    if (_pointerInside) {
        return SelectionState::Highlighted;
    }
    return SelectionState::Normal;
}

glm::vec4 Selectable::TargetTint() const {
    switch (State()) {
        case SelectionState::Highlighted:
            return Colors.Highlighted;
        case SelectionState::Pressed:
            return Colors.Pressed;
        case SelectionState::Selected:
            return Colors.Selected;
        case SelectionState::Disabled:
            return Colors.Disabled;
        case SelectionState::Normal:
            break;
    }
    return Colors.Normal;
}

void Selectable::Awake() {
    if (TargetGraphic.IsNull()) {
        TargetGraphic = GetGameObject().GetComponent<Graphic>();
    }
}

void Selectable::OnEnable() {
    g_selectables.Add(Id());
    // A control disabled under a held pointer starts again neither hovered nor pressed.
    _pointerInside = false;
    _pointerDown = false;
    ApplyTintNow();
}

void Selectable::OnDisable() {
    g_selectables.Remove(Id());
    _pointerInside = false;
    _pointerDown = false;
    if (Graphic* g = TargetGraphic.Get()) {
        g->Tint = Colors.Normal;
    }
}

void Selectable::ApplyTintNow() {
    _tint = TargetTint();
    if (Graphic* g = TargetGraphic.Get()) {
        g->Tint = _tint;
    }
}

void Selectable::LateUpdate() {
    const glm::vec4 target = TargetTint();
    Engine* engine = Engine::Current();
    const float dt = engine != nullptr ? engine->GetTime().UnscaledDeltaTime : 1.0f;
    // The step is a share of the remaining distance, so the fade slows toward its end: dt 0.016
    // and FadeSeconds 0.1 close 16% per frame, leaving 84%, then about 71%.
    const float t =
        Colors.FadeSeconds > 0.0f ? std::clamp(dt / Colors.FadeSeconds, 0.0f, 1.0f) : 1.0f;
    _tint += (target - _tint) * t;
    if (Graphic* g = TargetGraphic.Get()) {
        g->Tint = _tint;
    }
}

void Selectable::OnPointerEnter(PointerEventData& /*event*/) {
    _pointerInside = true;
}

void Selectable::OnPointerExit(PointerEventData& /*event*/) {
    _pointerInside = false;
}

void Selectable::OnPointerDown(PointerEventData& event) {
    if (event.Button != MouseButton::Left) {
        return;
    }
    // Set for a disabled control as well; State checks interactability first, so no press shows.
    _pointerDown = true;
    if (IsInteractable() && Nav.Mode != NavigationMode::None) {
        EventSystem::Current().SetSelectedObject(&GetGameObject());
    }
}

void Selectable::OnPointerUp(PointerEventData& event) {
    if (event.Button == MouseButton::Left) {
        _pointerDown = false;
    }
}

void Selectable::OnSelect(BaseEventData& /*event*/) {}

void Selectable::OnDeselect(BaseEventData& /*event*/) {}

void Selectable::DrawBeforeGraphics(const UiFrame& frame, DrawContext& context) {
    if (!ShowFocusRing || State() != SelectionState::Selected) {
        return;
    }
    const float s = frame.UniformScale();
    const render::RectPx rect = frame.PixelRect();
    render::UiQuad ring;
    const float w = FocusRingWidth * s;
    // Grows the rectangle by the ring width on each side: width 3 at scale 2 makes w 6, and a
    // rectangle 100 wide becomes 112.
    ring.Rect = {rect.X - w, rect.Y - w, rect.W + 2.0f * w, rect.H + 2.0f * w};
    ring.Color = FocusRingColor;
    ring.CornerRadius = FocusRingRadius * s;
    ring.Softness = 1.5f * s;
    context.Add(ring);
}

}  // namespace engine::ui
