// Layout of the interface tree: frames of canvases and of their descendants (anchors, grids,
// the safe area, scales), the viewport of the current interface frame and the list of live
// canvases. Both the per-frame walk and the on-demand queries go through ChildFrame, so they
// always agree.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace engine {
class GameObject;
}

namespace engine::ui {

class Canvas;

// The viewport of the last ProcessInput or CollectUi (1280 x 720 until the first one), which
// queries between frames lay out against. A minimised window's empty viewport does not replace
// it, so rectangles stay answerable while minimised.
const UiViewport& CurrentViewport();
void SetCurrentViewport(const UiViewport& viewport);
bool HasArea(const UiViewport& viewport);

// The canvas's own frame: the whole window in logical pixels. Nothing for an empty viewport.
std::optional<UiFrame> CanvasFrame(const Canvas& canvas, const UiViewport& viewport);

// True for children that take part in layout (active, not being destroyed).
bool TakesPart(const GameObject& child);
// `child`'s frame inside `parent` (whose frame is `parentFrame`). `layoutIndex` is the child's
// place among the parent's children that take part (for grids); -1 finds it.
UiFrame ChildFrame(const UiFrame& parentFrame, const GameObject& parent, const GameObject& child,
                   int layoutIndex = -1);
// Any object's frame through its ancestors up to its root canvas.
std::optional<UiFrame> FrameOf(const GameObject& object, const UiViewport& viewport);

// The outermost canvas among the object's ancestors (itself included), or nullptr.
Canvas* RootCanvasOf(const GameObject& object);

// Component ids kept for the current engine (live canvases, selectables); a new engine (the
// next test) starts with an empty list.
class EngineComponentList {
public:
    std::vector<ComponentId>& Ids();
    void Add(ComponentId id);
    void Remove(ComponentId id);

private:
    std::uint64_t _engineSerial = 0;
    std::vector<ComponentId> _ids;
};

// Live, enabled root canvases in draw order (sort order, then enable order).
std::vector<Canvas*> CanvasesInDrawOrder();
void RegisterCanvas(Canvas* canvas);
void UnregisterCanvas(Canvas* canvas);

}  // namespace engine::ui
