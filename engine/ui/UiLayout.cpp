// Frames through anchors, grids and scales; the current viewport; the canvas list.
#include "engine/ui/UiLayout.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GridLayoutGroup.h"

namespace engine::ui {

namespace {

// Works out where each UI object lies by composing frames, which pair a rectangle in local units
// with the scale and offset that lead to window pixels. FrameOf climbs to the outermost canvas,
// takes its frame from CanvasFrame and applies ChildFrame once per level on the way down.
// ChildFrame places an object by safe area, by its parent's grid or by anchors, in that order. The
// stored viewport supplies the safe area, so it has to be set before such frames are asked for.
// Canvases register here and are listed in drawing order.
UiViewport g_viewport;

// Only RegisterCanvas adds to this list, which is what lets CanvasesInDrawOrder cast each entry to
// Canvas.
EngineComponentList g_canvases;

GridLayoutGroup* LayoutGridOf(const GameObject& object) {
    GridLayoutGroup* grid = object.GetComponent<GridLayoutGroup>();
    return grid != nullptr && grid->Enabled() ? grid : nullptr;
}

int LayoutChildCount(const GameObject& parent) {
    int count = 0;
    for (const Transform* child : parent.GetTransform().Children()) {
        if (TakesPart(child->GetGameObject())) {
            ++count;
        }
    }
    return count;
}

// Counts the siblings before the child that take part: with A, an inactive B and C, C gets index
// 1.
int LayoutIndexOf(const GameObject& parent, const GameObject& child) {
    int index = 0;
    for (const Transform* c : parent.GetTransform().Children()) {
        if (&c->GetGameObject() == &child) {
            return index;
        }
        if (TakesPart(c->GetGameObject())) {
            ++index;
        }
    }
    return index;
}

bool HasEnabledSafeArea(const GameObject& object) {
    const SafeArea* safe = object.GetComponent<SafeArea>();
    return safe != nullptr && safe->Enabled();
}

// Applies a node's own scale about its pivot point: local units of the child are the parent's
// units scaled by `scale` around `pivotPoint`.
UiFrame Scaled(const UiFrame& parent, const LocalRect& rect, glm::vec2 pivot, glm::vec2 scale) {
    UiFrame frame;
    frame.Rect = rect;
    frame.Pivot = pivot;
    frame.CanvasScale = parent.CanvasScale;
    const glm::vec2 pivotPoint = rect.Min + rect.Size * pivot;
    frame.Scale = parent.Scale * scale;
    // Chosen so that the pivot point stays where the parent puts it. With parent scale 2, parent
    // offset 0, pivot point 100 and own scale 0.5, the offset is 2 * (100 - 50) = 100 and the
    // scale 1, so the pivot lands on pixel 200, just as 2 * 100 does in the parent.
    frame.Offset = parent.Offset + parent.Scale * (pivotPoint - scale * pivotPoint);
    return frame;
}

}  // namespace

const UiViewport& CurrentViewport() {
    return g_viewport;
}

void SetCurrentViewport(const UiViewport& viewport) {
    // A viewport without area, as a minimised window may report, leaves the last usable one in
    // place.
    if (HasArea(viewport)) {
        g_viewport = viewport;
    }
}

bool HasArea(const UiViewport& viewport) {
    return viewport.PixelSize.x > 0 && viewport.PixelSize.y > 0;
}

std::optional<UiFrame> CanvasFrame(const Canvas& canvas, const UiViewport& viewport) {
    const float scale = canvas.ScaleFactor(viewport);
    // Written as a negation so that NaN is refused along with zero and negative scales before the
    // division below.
    if (!(scale > 0.0f)) {
        return std::nullopt;
    }
    UiFrame frame;
    frame.Rect.Min = glm::vec2(0.0f);
    frame.Rect.Size = glm::vec2(viewport.PixelSize) / scale;
    frame.Pivot = glm::vec2(0.0f);
    frame.Scale = glm::vec2(scale);
    frame.Offset = glm::vec2(0.0f);
    frame.CanvasScale = scale;
    return frame;
}

bool TakesPart(const GameObject& child) {
    return child.ActiveSelf() && !child.IsDestroying();
}

UiFrame ChildFrame(const UiFrame& parentFrame, const GameObject& parent, const GameObject& child,
                   int layoutIndex) {
    const RectValues v = RectValuesOf(child);
    const LocalRect& p = parentFrame.Rect;

    // Comes first, so the child's anchors and a grid on the parent have no say; its pivot and own
    // scale still apply.
    if (HasEnabledSafeArea(child)) {
        const UiViewport& viewport = CurrentViewport();
        glm::vec4 safe = viewport.SafeArea;
        // Without a usable safe area the whole viewport counts as safe.
        if (safe.z <= 0.0f || safe.w <= 0.0f) {
            safe = glm::vec4(0.0f, 0.0f, glm::vec2(viewport.PixelSize));
        }
        LocalRect rect;
        rect.Min = parentFrame.ToLocal({safe.x, safe.y});
        rect.Size = parentFrame.ToLocal({safe.x + safe.z, safe.y + safe.w}) - rect.Min;
        return Scaled(parentFrame, rect, v.Pivot, v.LocalScale);
    }

    // A child that takes no part has no cell, so it falls through to its anchors.
    if (const GridLayoutGroup* grid = LayoutGridOf(parent); grid != nullptr && TakesPart(child)) {
        const int count = LayoutChildCount(parent);
        // A caller that walks the children in order can pass the index and spare the sibling scan;
        // a negative one has it counted here.
        const int index = layoutIndex >= 0 ? layoutIndex : LayoutIndexOf(parent, child);
        return Scaled(parentFrame, grid->CellRect(p, index, count), v.Pivot, v.LocalScale);
    }

    const glm::vec2 anchorMin = p.Min + p.Size * v.AnchorMin;
    const glm::vec2 anchorMax = p.Min + p.Size * v.AnchorMax;
    glm::vec2 size = (anchorMax - anchorMin) + v.SizeDelta;
    if (const GridLayoutGroup* own = LayoutGridOf(child)) {
        // A grid sized to its cells: the span the cells need replaces the authored size.
        const glm::bvec2 fitted = own->FittedAxes();
        // Done before the rectangle is placed, so a fitted grid grows around its pivot.
        const glm::vec2 needed = own->ContentSize(LayoutChildCount(child), size);
        size.x = fitted.x ? needed.x : size.x;
        size.y = fitted.y ? needed.y : size.y;
    }
    // In a parent 400 wide starting at 0, both anchors at 0.5, SizeDelta 100, pivot 0.5 and
    // position 10 give reference 200 and a span from 160 to 260. Anchors 0 and 1 with SizeDelta
    // -20 and position 0 give size 380 and a span from 10 to 390.
    const glm::vec2 reference = anchorMin + (anchorMax - anchorMin) * v.Pivot;
    LocalRect rect;
    rect.Min = reference + v.Position - size * v.Pivot;
    rect.Size = size;
    return Scaled(parentFrame, rect, v.Pivot, v.LocalScale);
}

Canvas* RootCanvasOf(const GameObject& object) {
    Canvas* root = nullptr;
    for (const Transform* t = &object.GetTransform(); t != nullptr; t = t->Parent()) {
        if (Canvas* c = t->GetGameObject().GetComponent<Canvas>()) {
            // Climbing goes on after a hit, so the outermost canvas wins, whether enabled or not.
            root = c;
        }
    }
    return root;
}

std::optional<UiFrame> FrameOf(const GameObject& object, const UiViewport& viewport) {
    // The chain from the root canvas down to the object.
    std::vector<const GameObject*> chain;
    const Canvas* root = RootCanvasOf(object);
    if (root == nullptr) {
        return std::nullopt;
    }
    for (const Transform* t = &object.GetTransform(); t != nullptr; t = t->Parent()) {
        chain.push_back(&t->GetGameObject());
        if (&t->GetGameObject() == &root->GetGameObject()) {
            break;
        }
    }
    std::optional<UiFrame> frame = CanvasFrame(*root, viewport);
    if (!frame) {
        return std::nullopt;
    }
    // The chain runs from object to root, so it is walked backwards: for label, panel, canvas it
    // frames the panel within the canvas, then the label within the panel. For the root canvas
    // itself the loop does not run.
    for (std::size_t i = chain.size() - 1; i-- > 0;) {
        frame = ChildFrame(*frame, *chain[i + 1], *chain[i]);
    }
    return frame;
}

std::vector<ComponentId>& EngineComponentList::Ids() {
    Engine* engine = Engine::Current();
    const std::uint64_t serial = engine != nullptr ? engine->Serial() : 0;
    // The list outlives an engine, so a change of serial empties it before ids of the former
    // engine can be resolved against the new one.
    if (_engineSerial != serial) {
        _engineSerial = serial;
        _ids.clear();
    }
    std::erase_if(_ids, [](ComponentId id) { return ResolveComponent(id) == nullptr; });
    return _ids;
}

void EngineComponentList::Add(ComponentId id) {
    std::vector<ComponentId>& ids = Ids();
    if (std::find(ids.begin(), ids.end(), id) == ids.end()) {
        ids.push_back(id);
    }
}

void EngineComponentList::Remove(ComponentId id) {
    std::erase(Ids(), id);
}

std::vector<Canvas*> CanvasesInDrawOrder() {
    std::vector<ComponentId>& ids = g_canvases.Ids();
    std::vector<Canvas*> canvases;
    canvases.reserve(ids.size());
    for (ComponentId id : ids) {
        // Needs no null check, because Ids has just dropped the ids that no longer resolve.
        auto* canvas = static_cast<Canvas*>(ResolveComponent(id));
        if (canvas->IsActiveAndEnabled() && !canvas->IsDestroying() &&
            RootCanvasOf(canvas->GetGameObject()) == canvas) {
            canvases.push_back(canvas);
        }
    }
    std::stable_sort(canvases.begin(), canvases.end(), [](const Canvas* a, const Canvas* b) {
        if (a->SortOrder != b->SortOrder) {
            return a->SortOrder < b->SortOrder;
        }
        // Among equal sort orders, the canvas with the higher enable sequence comes later in the
        // list.
        return a->EnableSequence() < b->EnableSequence();
    });
    return canvases;
}

void RegisterCanvas(Canvas* canvas) {
    g_canvases.Add(canvas->Id());
}

void UnregisterCanvas(Canvas* canvas) {
    g_canvases.Remove(canvas->Id());
}

}  // namespace engine::ui
