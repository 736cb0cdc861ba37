// Rectangle values, frames through the hierarchy and screen <-> local conversion.
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/GameObject.h"
#include "engine/ui/UiLayout.h"

namespace engine::ui {

// Maps between window pixels and a node's local units, and reads and writes the anchors, size and
// position that place a node. The public conversions ask FrameOf for a new UiFrame with the
// current viewport on each call, so no result is kept here and a lack of a frame reaches the
// caller as nullopt or false. Points given to or returned by RectTransform are relative to the
// pivot, while UiFrame works from the local origin.
glm::vec2 UiFrame::ToLocal(glm::vec2 pixel) const {
    // A zero scale (an element scaled to nothing) maps every pixel to its pivot.
    const glm::vec2 safe{std::abs(Scale.x) > 1e-6f ? Scale.x : 1.0f,
                         std::abs(Scale.y) > 1e-6f ? Scale.y : 1.0f};
    return (pixel - Offset) / safe;
}

render::RectPx UiFrame::PixelRect() const {
    const glm::vec2 a = ToPixels(Rect.Min);
    const glm::vec2 b = ToPixels(Rect.Max());
    // A negative scale swaps the corners, so they are sorted to keep width and height from going
    // negative. Local 0 to 10 with scale -2 and offset 100 gives 100 and 80, stored as X 80, W 20.
    const glm::vec2 lo = glm::min(a, b);
    const glm::vec2 hi = glm::max(a, b);
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

float UiFrame::UniformScale() const {
    return std::min(std::abs(Scale.x), std::abs(Scale.y));
}

glm::vec2 RectTransform::AnchoredPosition() const {
    const glm::vec3& p = GetTransform().LocalPosition();
    return {p.x, p.y};
}

void RectTransform::SetAnchoredPosition(glm::vec2 position) {
    const glm::vec3& p = GetTransform().LocalPosition();
    GetTransform().SetLocalPosition({position.x, position.y, p.z});
}

void RectTransform::Stretch(glm::vec2 minInset, glm::vec2 maxInset) {
    AnchorMin = glm::vec2(0.0f);
    AnchorMax = glm::vec2(1.0f);
    Pivot = glm::vec2(0.5f);
    // With insets of 10 left and 30 right in a parent 200 wide, the width is 200 - 40 = 160 and
    // the centre moves by -10 to 90, so the node spans 10 to 170.
    SizeDelta = -(minInset + maxInset);
    SetAnchoredPosition((minInset - maxInset) * 0.5f);
}

void RectTransform::Place(glm::vec2 anchor, glm::vec2 size, glm::vec2 position) {
    // Sharing one fraction for anchors and pivot puts matching corners together: anchor (1, 0) at
    // position zero lays the node's top-right corner on the parent's.
    AnchorMin = AnchorMax = Pivot = anchor;
    SizeDelta = size;
    SetAnchoredPosition(position);
}

std::optional<UiFrame> RectTransform::Frame() const {
    return FrameOf(GetGameObject(), CurrentViewport());
}

std::optional<render::RectPx> RectTransform::PixelRect() const {
    if (auto frame = Frame()) {
        return frame->PixelRect();
    }
    return std::nullopt;
}

std::optional<glm::vec2> RectTransform::ScreenToLocal(glm::vec2 pixel) const {
    if (auto frame = Frame()) {
        return frame->ToLocal(pixel) - frame->PivotPoint();
    }
    return std::nullopt;
}

std::optional<glm::vec2> RectTransform::LocalToScreen(glm::vec2 local) const {
    if (auto frame = Frame()) {
        return frame->ToPixels(local + frame->PivotPoint());
    }
    return std::nullopt;
}

bool RectTransform::MovePivotToScreen(glm::vec2 pixel) {
    const Transform* parent = GetTransform().Parent();
    std::optional<UiFrame> frame = Frame();
    // A node without a parent has no units to move in; both failure returns leave the position
    // untouched.
    if (!frame || parent == nullptr) {
        return false;
    }
    const std::optional<UiFrame> parentFrame = FrameOf(parent->GetGameObject(), CurrentViewport());
    if (!parentFrame) {
        return false;
    }
    // The pivot point is the same in the node's and the parent's local units.
    const glm::vec2 delta = parentFrame->ToLocal(pixel) - frame->PivotPoint();
    // Adding the difference leaves the anchors out of the sum: pivot at 30, target at 50 and
    // anchored position 5 give 25.
    SetAnchoredPosition(AnchoredPosition() + delta);
    return true;
}

Canvas* RectTransform::RootCanvas() const {
    return RootCanvasOf(GetGameObject());
}

RectValues RectValuesOf(const GameObject& object) {
    RectValues v;
    const Transform& t = object.GetTransform();
    v.Position = {t.LocalPosition().x, t.LocalPosition().y};
    v.LocalScale = {t.LocalScale().x, t.LocalScale().y};
    if (const RectTransform* rect = object.GetComponent<RectTransform>()) {
        v.AnchorMin = rect->AnchorMin;
        v.AnchorMax = rect->AnchorMax;
        v.Pivot = rect->Pivot;
        v.SizeDelta = rect->SizeDelta;
    }
    return v;
}

RectTransform& RectOf(GameObject& object) {
    if (RectTransform* rect = object.GetComponent<RectTransform>()) {
        return *rect;
    }
    return *object.AddComponent<RectTransform>();
}

}  // namespace engine::ui
