// Text layout: UTF-8 strings turned into positioned glyph quads on atlas textures. The TTF
// backend rasterises a system CJK font; the null backend gives fixed metrics (no atlas), so
// layouts, wrapping and caret positions are testable without fonts.
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/RenderTypes.h"

namespace engine::render {

enum class TextAlign : std::uint8_t { Start, Center, End };

struct TextStyle {
    float PixelSize = 24.0f;  // em size in target pixels
    // Dark outline around every glyph, in pixels (0: none); drawn under the fill.
    float OutlinePx = 0.0f;
    // Wrap lines at this width in pixels (0: no wrapping; explicit '\n' always breaks).
    float WrapWidth = 0.0f;
    float LineSpacing = 1.0f;  // times the font's line height
    TextAlign Align = TextAlign::Start;
    friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

struct GlyphQuad {
    RectPx Rect;  // relative to the layout's top-left corner
    glm::vec4 Uv{0.0f};
    TextureId Atlas;       // R8 coverage; none for the null backend
    bool Outline = false;  // the outline pass of a glyph (drawn in the outline colour)
};

struct TextLayout {
    std::vector<GlyphQuad> Glyphs;  // outline quads first, then the fill quads
    glm::vec2 Size{0.0f};           // of the whole block
    int Lines = 0;
    // x of every caret stop of the first line, one more than its code points (0 first).
    std::vector<float> CaretStops;
};

class FontSystem {
public:
    virtual ~FontSystem() = default;
    // The font in use ("null" for the fixed metrics).
    virtual std::string FontName() const = 0;
    virtual TextLayout Layout(std::string_view utf8, const TextStyle& style) = 0;
    // Size only (cheaper: no glyphs rasterised).
    virtual glm::vec2 Measure(std::string_view utf8, const TextStyle& style) = 0;
    virtual float LineHeight(float pixelSize) const = 0;
    // Changes whenever layouts handed out earlier stop being drawable (the glyph atlas was
    // rebuilt): a cache of layouts compares it before reuse.
    virtual std::uint64_t Revision() const { return 0; }
};

// Fixed metrics: code points below U+0800 advance half the pixel size, the rest (CJK) a whole
// one; line height is 1.25 times the pixel size. Glyph quads carry no atlas.
class NullFontSystem final : public FontSystem {
public:
    std::string FontName() const override { return "null"; }
    TextLayout Layout(std::string_view utf8, const TextStyle& style) override;
    glm::vec2 Measure(std::string_view utf8, const TextStyle& style) override;
    float LineHeight(float pixelSize) const override { return pixelSize * 1.25f; }
};

// The fonts game code and the UI kit use: fixed metrics until the program installs a real
// backend; nullptr restores them.
FontSystem& CurrentFonts();
void SetCurrentFonts(FontSystem* fonts);

// Decodes UTF-8 into code points; an invalid sequence reads as U+FFFD and never stops the walk.
std::vector<char32_t> DecodeUtf8(std::string_view utf8);

struct LineSpan {
    std::size_t Begin = 0;
    std::size_t End = 0;  // exclusive; the spaces or '\n' a line broke at belong to no line
    friend bool operator==(const LineSpan&, const LineSpan&) = default;
};

// Breaks code points into lines no wider than `wrapWidth` (0: only at '\n'), with the advance
// of each code point given by `advance`. Breaks at spaces where it can, between any two CJK
// characters, and inside a word only when the word alone is too wide. Always one line at least.
std::vector<LineSpan> BreakLines(const std::vector<char32_t>& text,
                                 const std::vector<float>& advance, float wrapWidth);

}  // namespace engine::render
