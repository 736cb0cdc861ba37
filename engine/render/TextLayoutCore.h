// The layout walk shared by every font backend: line breaking, alignment, caret stops and
// glyph placement from per-glyph metrics a backend supplies.
#pragma once

#include <string_view>

#include "engine/render/Text.h"

namespace engine::render {

struct GlyphMetrics {
    float Advance = 0.0f;
    // Bitmap box relative to the pen position on the line's top edge (x right, y down).
    RectPx Box;
    glm::vec4 Uv{0.0f};
    TextureId Atlas;
    bool Visible = false;  // false for spaces and missing bitmaps
};

class GlyphSource {
public:
    virtual ~GlyphSource() = default;
    // `rasterise` false: only the advance is needed (measuring).
    virtual GlyphMetrics Glyph(char32_t codePoint, float pixelSize, float outlinePx,
                               bool rasterise) = 0;
    virtual float Kerning(char32_t left, char32_t right, float pixelSize) = 0;
    virtual float LineHeight(float pixelSize) const = 0;
};

TextLayout LayoutText(GlyphSource& source, std::string_view utf8, const TextStyle& style,
                      bool withGlyphs);

}  // namespace engine::render
