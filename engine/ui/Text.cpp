// Text placement, best fit and glyph quads (shadow, then outline, then fill).
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

// Turns a string into glyph quads placed in a frame's pixel rectangle. Draw asks Place for the
// layout and its origin, and Place lays the text out again only when an input of its cache has
// changed, taking the size from FittedPixelSize. The fit test and the layout share StyleAt, so a
// size that passed is laid out with the same wrapping, spacing and outline. Lengths in logical
// pixels are multiplied by the frame's uniform scale on the way. A wrapping width is at least 1,
// because 0 is what a text without wrapping passes.
render::TextStyle Text::StyleAt(float pixelSize, const UiFrame& frame) const {
    render::TextStyle style;
    style.PixelSize = pixelSize;
    style.OutlinePx = std::max(0.0f, OutlineWidth * frame.UniformScale());
    style.WrapWidth = Wrap ? std::max(1.0f, frame.PixelRect().W) : 0.0f;
    style.LineSpacing = LineSpacing;
    style.Align = AlignX;
    return style;
}

float Text::FittedPixelSize(const UiFrame& frame) const {
    const float s = frame.UniformScale();
    const float full = std::max(1.0f, FontSize * s);
    if (!BestFit || Content.empty()) {
        return full;
    }
    const render::RectPx rect = frame.PixelRect();
    render::FontSystem& fonts = render::CurrentFonts();
    // Half a pixel of slack keeps a tiny excess in the measured size from rejecting a size that
    // fits to the eye.
    const auto fits = [&](float px) {
        const glm::vec2 size = fonts.Measure(Content, StyleAt(px, frame));
        return size.x <= rect.W + 0.5f && size.y <= rect.H + 0.5f;
    };
    if (fits(full)) {
        return full;
    }
    // Whole pixel sizes, largest that fits; the minimum when even that overflows.
    float lo = std::max(1.0f, std::floor(std::min(MinFontSize * s, full)));
    float hi = std::floor(full);
    if (!fits(lo)) {
        return lo;
    }
    // Halves the gap while lo stays a size known to fit. With lo 14, hi 30 and 24 the largest fit,
    // it tries 22 (fits), 26 (too big), 24 (fits) and 25 (too big), then returns 24.
    while (hi - lo > 1.0f) {
        const float mid = std::floor((lo + hi) * 0.5f);
        (fits(mid) ? lo : hi) = mid;
    }
    return lo;
}

// Needs no frame: FontSize is used unscaled, so the result is in logical pixels, and the wrap
// width keeps its default.
glm::vec2 Text::PreferredSize() const {
    render::TextStyle style;
    style.PixelSize = std::max(1.0f, FontSize);
    style.LineSpacing = LineSpacing;
    return render::CurrentFonts().Measure(Content, style);
}

TextPlacement Text::Place(const UiFrame& frame) const {
    TextPlacement placement;
    const render::RectPx rect = frame.PixelRect();
    render::FontSystem& fonts = render::CurrentFonts();
    // The style at the full size stands for every input of the fitted size and the layout.
    const render::TextStyle key = StyleAt(FontSize * frame.UniformScale(), frame);
    Cached& c = _cache;
    // Colours, shadow, vertical alignment and scrolling are absent because they apply after the
    // layout. A new field that affects measuring or layout has to join both this test and the
    // values stored below.
    const bool same = c.Valid && c.Content == Content && c.Style == key && c.RectW == rect.W &&
                      c.RectH == rect.H && c.Scale == frame.UniformScale() &&
                      c.BestFit == BestFit && c.MinFontSize == MinFontSize &&
                      c.FontSize == FontSize && c.Fonts == &fonts && c.Revision == fonts.Revision();
    if (!same) {
        c.PixelSize = FittedPixelSize(frame);
        c.Layout = fonts.Layout(Content, StyleAt(c.PixelSize, frame));
        c.Content = Content;
        c.Style = key;
        c.RectW = rect.W;
        c.RectH = rect.H;
        c.Scale = frame.UniformScale();
        c.BestFit = BestFit;
        c.MinFontSize = MinFontSize;
        c.FontSize = FontSize;
        c.Fonts = &fonts;
        // Laying out may have grown the atlas: the revision after it is the one that holds.
        c.Revision = fonts.Revision();
        c.Valid = true;
    }
    placement.PixelSize = c.PixelSize;
    placement.Layout = c.Layout;
    const glm::vec2 size = placement.Layout.Size;
    float x = rect.X;
    if (AlignX == render::TextAlign::Center) {
        x += (rect.W - size.x) * 0.5f;
    } else if (AlignX == render::TextAlign::End) {
        x += rect.W - size.x;
    }
    float y = rect.Y;
    if (AlignY == VerticalAlign::Middle) {
        y += (rect.H - size.y) * 0.5f;
    } else if (AlignY == VerticalAlign::Bottom) {
        y += rect.H - size.y;
    }
    // Applied after alignment: a text 80 wide, centred in a rectangle that starts at 100 and is
    // 200 wide, begins at 160, and a ScrollX of 10 at scale 2 moves it to 140.
    x -= ScrollX * frame.UniformScale();
    // Whole pixels keep glyph edges crisp.
    placement.Origin = {std::round(x), std::round(y)};
    return placement;
}

void Text::Draw(const UiFrame& frame, DrawContext& context) {
    if (Content.empty()) {
        return;
    }
    const TextPlacement placement = Place(frame);
    const glm::vec4 color = DrawColor();
    const float s = frame.UniformScale();
    const bool hasOutline =
        std::any_of(placement.Layout.Glyphs.begin(), placement.Layout.Glyphs.end(),
                    [](const render::GlyphQuad& g) { return g.Outline; });
    const auto quadOf = [&](const render::GlyphQuad& g, glm::vec2 offset, glm::vec4 c) {
        render::UiQuad q;
        q.Rect = g.Rect;
        q.Rect.X += placement.Origin.x + offset.x;
        q.Rect.Y += placement.Origin.y + offset.y;
        q.Uv = g.Uv;
        q.Texture = g.Atlas;
        q.AlphaTexture = true;
        q.Color = c;
        return q;
    };
    std::vector<render::UiQuad> quads;
    // Each glyph quad gives itself and at most one shadow, so twice the count is enough.
    quads.reserve(placement.Layout.Glyphs.size() * 2);
    if (Shadow.Enabled) {
        // The shadow follows the outermost shape: the outline when there is one.
        glm::vec4 c = Shadow.Color;
        // The text's alpha scales the shadow here and the outline below, so all parts fade
        // together.
        c.a *= color.a;
        for (const render::GlyphQuad& g : placement.Layout.Glyphs) {
            // Shadowing the outline and the fill alike would stack two translucent copies and
            // darken the overlap.
            if (g.Outline == hasOutline) {
                quads.push_back(quadOf(g, Shadow.Offset * s, c));
            }
        }
    }
    glm::vec4 outline = OutlineColor;
    outline.a *= color.a;
    for (const render::GlyphQuad& g : placement.Layout.Glyphs) {
        quads.push_back(quadOf(g, glm::vec2(0.0f), g.Outline ? outline : color));
    }
    const render::RectPx rect = frame.PixelRect();
    for (render::UiQuad& q : quads) {
        if (ClipToRect) {
            q.Clipped = true;
            q.ClipRect = rect;
        }
        context.Add(q);
    }
}

}  // namespace engine::ui
