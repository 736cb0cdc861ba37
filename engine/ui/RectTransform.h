// The rectangle of an interface node: anchors in its parent's rectangle, a pivot, a size
// delta, and the anchored position, which is the object's local position (x, y). Units are
// logical pixels of the canvas; y points down, anchors (0, 0) are the parent's top-left corner.
#pragma once

#include <glm/vec2.hpp>

#include <optional>

#include "engine/render/RenderTypes.h"
#include "engine/scene/Component.h"

namespace engine {
class GameObject;
}

namespace engine::ui {

class Canvas;

// A rectangle in a node's local units: top-left corner and size.
struct LocalRect {
    glm::vec2 Min{0.0f};
    glm::vec2 Size{0.0f};
    glm::vec2 Max() const { return Min + Size; }
    glm::vec2 Center() const { return Min + Size * 0.5f; }
    bool Contains(glm::vec2 p) const {
        return p.x >= Min.x && p.y >= Min.y && p.x < Min.x + Size.x && p.y < Min.y + Size.y;
    }
};

// Where a node sits on the screen: its rectangle in local units and the map from local units
// to window pixels (per-axis scale and offset; rotation is not supported).
struct UiFrame {
    LocalRect Rect;
    glm::vec2 Pivot{0.5f};
    glm::vec2 Scale{1.0f};     // window pixels per local unit
    glm::vec2 Offset{0.0f};    // window pixel of the local origin
    float CanvasScale = 1.0f;  // window pixels per logical pixel of the node's canvas

    glm::vec2 ToPixels(glm::vec2 local) const { return local * Scale + Offset; }
    glm::vec2 ToLocal(glm::vec2 pixel) const;
    glm::vec2 PivotPoint() const { return Rect.Min + Rect.Size * Pivot; }
    render::RectPx PixelRect() const;
    // The uniform pixels-per-unit a text or corner radius uses (the smaller axis).
    float UniformScale() const;
};

class RectTransform : public Component {
public:
    glm::vec2 AnchorMin{0.5f};
    glm::vec2 AnchorMax{0.5f};
    glm::vec2 Pivot{0.5f};
    // Size minus the anchors' span; equals the size when both anchors coincide.
    glm::vec2 SizeDelta{100.0f};

    // The pivot's offset from the anchors' reference point; stored as the transform's local
    // position, so tweens and scripts that move the transform move the rectangle.
    glm::vec2 AnchoredPosition() const;
    void SetAnchoredPosition(glm::vec2 position);

    // Common set-ups.
    void SetAnchors(glm::vec2 min, glm::vec2 max) {
        AnchorMin = min;
        AnchorMax = max;
    }
    // Fills the parent, inset by `insets` (left, top, right, bottom... as x, y for min and
    // max): min insets move the top-left corner in, max insets the bottom-right corner.
    void Stretch(glm::vec2 minInset = glm::vec2(0.0f), glm::vec2 maxInset = glm::vec2(0.0f));
    // Anchors and pivot at `anchor` of the parent (e.g. (1, 0) top-right), with a fixed size
    // and the pivot at `position` from that point.
    void Place(glm::vec2 anchor, glm::vec2 size, glm::vec2 position = glm::vec2(0.0f));

    // Where it is now, through the hierarchy and the canvas's scaling, with the viewport of the
    // last interface frame. Nothing when the object is not under a canvas or the viewport is
    // empty (minimised window).
    std::optional<UiFrame> Frame() const;
    std::optional<render::RectPx> PixelRect() const;
    // A window pixel in local units relative to the pivot: a child anchored at this node's
    // pivot, with that anchored position, has its pivot on the pixel.
    std::optional<glm::vec2> ScreenToLocal(glm::vec2 pixel) const;
    // The window pixel of a point given relative to the pivot.
    std::optional<glm::vec2> LocalToScreen(glm::vec2 local) const;
    // Moves the node (by its anchored position) so that its pivot sits on the window pixel.
    bool MovePivotToScreen(glm::vec2 pixel);
    // The root canvas this node is drawn on, or nullptr.
    Canvas* RootCanvas() const;
};

// The rectangle component of an object; a plain object under a canvas counts as one that
// fills its parent (the defaults below), so grouping objects need no rectangle of their own.
struct RectValues {
    glm::vec2 AnchorMin{0.0f};
    glm::vec2 AnchorMax{1.0f};
    glm::vec2 Pivot{0.5f};
    glm::vec2 SizeDelta{0.0f};
    glm::vec2 Position{0.0f};
    glm::vec2 LocalScale{1.0f};
};
RectValues RectValuesOf(const GameObject& object);

// The object's rectangle component, added when missing.
RectTransform& RectOf(GameObject& object);

}  // namespace engine::ui
