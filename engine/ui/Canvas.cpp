// Canvas scaling from the reference resolution, and the canvas list's upkeep.
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiLayout.h"

namespace engine::ui {

namespace {

// Turns a viewport into a scale factor and a logical size, and keeps the canvas registered while
// it is enabled. LogicalSize divides the pixel size by ScaleFactor, and both answer zero for a
// viewport without area. This counter is shared by all canvases, so one that is enabled again gets
// a higher number than those enabled before it.
std::uint64_t g_enableSequence = 0;

float Positive(float value, float fallback) {
    return std::isfinite(value) && value > 0.0f ? value : fallback;
}

}  // namespace

float Canvas::ScaleFactor(const UiViewport& viewport) const {
    if (!HasArea(viewport)) {
        return 0.0f;
    }
    const float uiScale = Positive(viewport.UiScale, 1.0f);
    if (ScaleMode == CanvasScaleMode::ConstantPixelSize) {
        return Positive(ConstantScale, 1.0f) * Positive(viewport.PixelScale, 1.0f) * uiScale;
    }
    const glm::vec2 size(viewport.PixelSize);
    const float refW = Positive(ReferenceResolution.x, 1280.0f);
    const float refH = Positive(ReferenceResolution.y, 720.0f);
    const float sx = size.x / refW;
    const float sy = size.y / refH;
    float scale = 1.0f;
    switch (MatchMode) {
        case ScreenMatchMode::Expand:
            // A 1920x720 viewport on a 1280x720 reference has ratios 1.5 and 1: Expand takes 1, so
            // the whole reference fits, and Shrink takes 1.5.
            scale = std::min(sx, sy);
            break;
        case ScreenMatchMode::Shrink:
            scale = std::max(sx, sy);
            break;
        case ScreenMatchMode::MatchWidthOrHeight: {
            const float m = std::clamp(Match, 0.0f, 1.0f);
            // Blending logarithms treats doubling and halving alike: ratios 2 and 0.5 at a match
            // of 0.5 give 1, not 1.25.
            scale = std::exp2(std::log2(sx) * (1.0f - m) + std::log2(sy) * m);
            break;
        }
    }
    return scale * uiScale;
}

glm::vec2 Canvas::LogicalSize(const UiViewport& viewport) const {
    const float scale = ScaleFactor(viewport);
    return scale > 0.0f ? glm::vec2(viewport.PixelSize) / scale : glm::vec2(0.0f);
}

void Canvas::Awake() {
    RectOf(GetGameObject());
}

void Canvas::OnEnable() {
    _enableSequence = ++g_enableSequence;
    RegisterCanvas(this);
}

void Canvas::OnDisable() {
    UnregisterCanvas(this);
}

}  // namespace engine::ui
