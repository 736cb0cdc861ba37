// The walk over one canvas's tree in draw order (a node, then its children in order), with
// what enclosing groups and masks pass down. Drawing and hit testing both use it.
#pragma once

#include <vector>

#include "engine/render/RenderTypes.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiLayout.h"

namespace engine::ui {

struct WalkState {
    float Alpha = 1.0f;
    bool Clipped = false;
    render::RectPx Clip;
    bool BlocksRaycasts = true;
    bool Interactable = true;
};

// visit(object, frame, state) before the children, leave(object, frame, state) after them.
// Inactive objects and those being destroyed are skipped with their subtrees.
template <typename Visit, typename Leave>
void WalkTree(GameObject& object, const UiFrame& frame, WalkState state, Visit& visit,
              Leave& leave) {
    if (const CanvasGroup* group = object.GetComponent<CanvasGroup>();
        group != nullptr && group->Enabled()) {
        state.Alpha *= group->Alpha;
        state.BlocksRaycasts = state.BlocksRaycasts && group->BlocksRaycasts;
        state.Interactable = state.Interactable && group->Interactable;
    }
    visit(object, frame, state);
    WalkState childState = state;
    if (const Mask* mask = object.GetComponent<Mask>(); mask != nullptr && mask->Enabled()) {
        const render::RectPx rect = frame.PixelRect();
        childState.Clip = childState.Clipped ? Intersect(childState.Clip, rect) : rect;
        childState.Clipped = true;
    }
    int index = 0;
    const std::vector<Transform*>& children = object.GetTransform().Children();
    // Index loop: a visit may add children (the walk then reaches them too).
    for (std::size_t i = 0; i < children.size(); ++i) {
        GameObject& child = children[i]->GetGameObject();
        if (!TakesPart(child)) {
            continue;
        }
        const UiFrame childFrame = ChildFrame(frame, object, child, index++);
        WalkTree(child, childFrame, childState, visit, leave);
    }
    leave(object, frame, state);
}

// Walks every live root canvas in draw order.
template <typename Visit, typename Leave>
void WalkCanvases(const UiViewport& viewport, Visit& visit, Leave& leave) {
    for (Canvas* canvas : CanvasesInDrawOrder()) {
        if (const auto frame = CanvasFrame(*canvas, viewport)) {
            WalkTree(canvas->GetGameObject(), *frame, WalkState{}, visit, leave);
        }
    }
}

}  // namespace engine::ui
