// The draw context's quad filter and rectangle intersection.
#include "engine/ui/Graphic.h"

#include <algorithm>

namespace engine::ui {

void DrawContext::Add(render::UiQuad quad) {
    quad.Color.a *= _alpha;
    if (!(quad.Color.a > 0.001f) || !(quad.Rect.W > 0.0f) || !(quad.Rect.H > 0.0f)) {
        return;
    }
    // A quad may bring its own clip (a text clipped to its rectangle); the masks around it
    // narrow that further.
    if (_clipped) {
        quad.ClipRect = quad.Clipped ? Intersect(quad.ClipRect, _clip) : _clip;
        quad.Clipped = true;
    }
    if (quad.Clipped) {
        const float grow = quad.Softness;
        const render::RectPx extent{quad.Rect.X - grow, quad.Rect.Y - grow, quad.Rect.W + 2 * grow,
                                    quad.Rect.H + 2 * grow};
        const render::RectPx visible = Intersect(extent, quad.ClipRect);
        if (visible.W <= 0.0f || visible.H <= 0.0f) {
            return;
        }
    }
    _out->push_back(quad);
}

render::RectPx Intersect(const render::RectPx& a, const render::RectPx& b) {
    const float x0 = std::max(a.X, b.X);
    const float y0 = std::max(a.Y, b.Y);
    const float x1 = std::min(a.X + a.W, b.X + b.W);
    const float y1 = std::min(a.Y + a.H, b.Y + b.H);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

}  // namespace engine::ui
