// Image and raw image quads.
#include "engine/ui/Image.h"

#include <algorithm>

#include "engine/render/Renderer.h"

namespace engine::ui {

namespace {

// Cuts the quad to the filled part, with the texture coordinates following.
bool ApplyFill(render::UiQuad& quad, FillMethod method, FillOrigin origin, float amount) {
    if (method == FillMethod::None) {
        return true;
    }
    // Amounts outside 0 to 1 count as empty or full, so the quad can neither turn inside out nor
    // grow.
    const float f = std::clamp(amount, 0.0f, 1.0f);
    // Nothing is left to show, and the result tells Draw to skip the quad.
    if (f <= 0.0f) {
        return false;
    }
    const bool horizontal = method == FillMethod::Horizontal;
    // The references pick the axis once, so the cut below serves both fill directions.
    float& position = horizontal ? quad.Rect.X : quad.Rect.Y;
    float& extent = horizontal ? quad.Rect.W : quad.Rect.H;
    float& uvStart = horizontal ? quad.Uv.x : quad.Uv.y;
    float& uvEnd = horizontal ? quad.Uv.z : quad.Uv.w;
    // The same share is cut from the extent and from the texture range, so the picture is cropped,
    // not squeezed. At 0.25 of a 200 wide quad the cut is 150; with End, X moves by 150 and the
    // left coordinate goes from 0 to 0.75.
    const float cut = extent * (1.0f - f);
    const float uvCut = (uvEnd - uvStart) * (1.0f - f);
    extent -= cut;
    if (origin == FillOrigin::End) {
        position += cut;
        uvStart += uvCut;
    } else {
        uvEnd -= uvCut;
    }
    return true;
}

}  // namespace

void Image::Draw(const UiFrame& frame, DrawContext& context) {
    const render::RectPx rect = frame.PixelRect();
    const float s = frame.UniformScale();
    const glm::vec4 color = DrawColor();
    // Added before the image's own quad so that it lies beneath. It uses the uncut rectangle, so a
    // bar keeps its full shadow at any fill amount.
    if (Shadow.Enabled) {
        render::UiQuad shadow;
        shadow.Rect = rect;
        shadow.Rect.X += Shadow.Offset.x * s;
        shadow.Rect.Y += Shadow.Offset.y * s;
        shadow.Color = Shadow.Color;
        // Follows the graphic's own alpha, so both fade together.
        shadow.Color.a *= color.a;
        shadow.CornerRadius = CornerRadius * s;
        shadow.Softness = std::max(0.0f, Shadow.Softness * s);
        context.Add(shadow);
    }
    render::UiQuad quad;
    quad.Rect = rect;
    quad.Uv = Uv;
    quad.Texture = Texture;
    quad.Color = color;
    // Limited to half the shorter side of the unfilled rectangle: a radius of 16 on 40 by 20
    // pixels becomes 10.
    quad.CornerRadius = std::min(CornerRadius * s, std::min(rect.W, rect.H) * 0.5f);
    if (ApplyFill(quad, Fill, Origin, FillAmount)) {
        context.Add(quad);
    }
}

void RawImage::Draw(const UiFrame& frame, DrawContext& context) {
    render::UiQuad quad;
    quad.Rect = frame.PixelRect();
    quad.Uv = Uv;
    // A set Target takes precedence over Texture.
    quad.Texture = Target ? render::CurrentRenderer().TargetTexture(Target) : Texture;
    quad.Color = DrawColor();
    context.Add(quad);
}

}  // namespace engine::ui
