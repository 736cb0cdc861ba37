// UTF-8 decoding, line breaking, the shared layout walk and the fixed-metrics font.
#include "engine/render/Text.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <cmath>

#include "engine/render/TextLayoutCore.h"

namespace engine::render {

namespace {

// Not owned: whoever installs a font system must keep it alive until another one or nullptr
// replaces it.
FontSystem* g_currentFonts = nullptr;

bool IsSpace(char32_t c) {
    // The ideographic space U+3000 counts too, so it is swallowed at a line break like an ordinary
    // one.
    return c == U' ' || c == U'\t' || c == U'\u3000';
}

// Scripts written without spaces: a line may break between any two of these characters.
bool BreaksAnywhere(char32_t c) {
    // In order: CJK radicals, kana and ideographs; Hangul syllables; compatibility ideographs;
    // half and full width forms; the supplementary ideographic planes. U+3000 lies in the first
    // range, but BreakLines tests for spaces before it asks here.
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF) ||
           (c >= 0x20000 && c <= 0x3FFFF);
}

class FixedGlyphs final : public GlyphSource {
public:
    GlyphMetrics Glyph(char32_t c, float px, float /*outline*/, bool /*rasterise*/) override {
        GlyphMetrics m;
        // At 24 px a Latin letter advances 12 and an ideograph 24. The box starts 3 px down and
        // ends at 27, inside the line height of 30.
        m.Advance = c < 0x800 ? px * 0.5f : px;
        m.Visible = !IsSpace(c) && c != U'\n';
        m.Box = {0.0f, px * 0.125f, m.Advance, px};
        return m;
    }
    float Kerning(char32_t, char32_t, float) override { return 0.0f; }
    float LineHeight(float px) const override { return px * 1.25f; }
};

}  // namespace

FontSystem& CurrentFonts() {
    static NullFontSystem fallback;
    return g_currentFonts != nullptr ? *g_currentFonts : fallback;
}

void SetCurrentFonts(FontSystem* fonts) {
    g_currentFonts = fonts;
}

std::vector<char32_t> DecodeUtf8(std::string_view utf8) {
    std::vector<char32_t> out;
    // A code point takes at least one byte, so the byte count is enough room.
    out.reserve(utf8.size());
    const auto* s = reinterpret_cast<const std::uint8_t*>(utf8.data());
    const auto length = static_cast<std::int32_t>(utf8.size());
    std::int32_t i = 0;
    while (i < length) {
        UChar32 c = 0;
        // The macro moves `i` forward itself, also past ill-formed bytes, which is what ends the
        // loop.
        U8_NEXT_OR_FFFD(s, i, length, c);
        out.push_back(static_cast<char32_t>(c));
    }
    return out;
}

// Greedy walk that remembers the latest possible break and returns to it on overflow. With
// advances of 10 and a width of 35, "ab cd" reaches 30 after the space; 'c' would make 40, so
// {0,2} is closed and the next line starts at 3, giving {3,5}. `advance` needs an entry for each
// code point.
std::vector<LineSpan> BreakLines(const std::vector<char32_t>& text,
                                 const std::vector<float>& advance, float wrapWidth) {
    std::vector<LineSpan> lines;
    std::size_t begin = 0;
    float width = 0.0f;
    // Where the current line may end: the end of the line and the start of the next.
    bool canBreak = false;
    std::size_t breakEnd = 0;
    std::size_t breakNext = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const char32_t c = text[i];
        if (c == U'\n') {
            // Consecutive newlines keep their empty lines: "a\n\nb" gives {0,1}, {2,2} and {3,4}.
            lines.push_back({begin, i});
            begin = i + 1;
            width = 0.0f;
            canBreak = false;
            ++i;
            continue;
        }
        if (IsSpace(c)) {
            // A run of spaces is a break opportunity; it only widens the line if text follows.
            std::size_t j = i;
            float spaces = 0.0f;
            while (j < text.size() && IsSpace(text[j])) {
                spaces += advance[j];
                ++j;
            }
            canBreak = true;
            breakEnd = i;
            breakNext = j;
            // No width test here: spaces may hang past the edge, and the next visible character
            // triggers the wrap.
            width += spaces;
            i = j;
            continue;
        }
        // `i > begin` keeps a character wider than the whole line from leaving an empty line in
        // front of it.
        if (wrapWidth > 0.0f && width + advance[i] > wrapWidth && i > begin) {
            if (!canBreak) {  // one word wider than the line: cut it here
                breakEnd = i;
                breakNext = i;
            }
            lines.push_back({begin, breakEnd});
            begin = breakNext;
            width = 0.0f;
            // Characters between the break and `i` move down to the new line, so their width is
            // counted again.
            for (std::size_t k = begin; k < i; ++k) {
                width += advance[k];
            }
            canBreak = false;
        }
        width += advance[i];
        // Looking at the next character as well allows a break between a Latin letter and an
        // ideograph after it.
        if (BreaksAnywhere(c) || (i + 1 < text.size() && BreaksAnywhere(text[i + 1]))) {
            canBreak = true;
            breakEnd = i + 1;
            breakNext = i + 1;
        }
        ++i;
    }
    // Unconditional, so empty text yields {0,0}; LayoutText relies on this when it takes the front
    // line and the widest one.
    lines.push_back({begin, text.size()});
    return lines;
}

TextLayout LayoutText(GlyphSource& source, std::string_view utf8, const TextStyle& style,
                      bool withGlyphs) {
    TextLayout layout;
    const float px = std::max(1.0f, style.PixelSize);
    const std::vector<char32_t> text = DecodeUtf8(utf8);
    std::vector<float> advance(text.size(), 0.0f);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != U'\n') {
            // Measured without the outline, so turning an outline on does not shift breaks or
            // positions.
            advance[i] = source.Glyph(text[i], px, 0.0f, false).Advance;
        }
        if (i > 0) {
            // Kerning is folded into the left character's advance, so wrapping, widths, caret
            // stops and the pen all agree: 12 with a kerning of -1 becomes 11 everywhere.
            advance[i - 1] += source.Kerning(text[i - 1], text[i], px);
        }
    }
    const std::vector<LineSpan> lines = BreakLines(text, advance, style.WrapWidth);
    const float lineHeight = source.LineHeight(px) * std::max(0.1f, style.LineSpacing);

    std::vector<float> lineWidths;
    lineWidths.reserve(lines.size());
    for (const LineSpan& line : lines) {
        std::size_t end = line.End;
        while (end > line.Begin && IsSpace(text[end - 1])) {
            --end;  // trailing spaces do not widen a line for alignment
        }
        float w = 0.0f;
        for (std::size_t k = line.Begin; k < end; ++k) {
            w += advance[k];
        }
        lineWidths.push_back(w);
    }
    const float blockWidth = *std::max_element(lineWidths.begin(), lineWidths.end());
    layout.Lines = static_cast<int>(lines.size());
    // Only the reported width is rounded up; alignment below uses the exact one.
    layout.Size = {std::ceil(blockWidth), lineHeight * static_cast<float>(layout.Lines)};

    // Caret stops of the first line (input fields are single-line).
    float caret = 0.0f;
    layout.CaretStops.push_back(caret);
    // Trailing spaces count here, unlike in the line widths, so the caret moves as they are typed.
    // Three advances of 12 give stops 0, 12, 24 and 36.
    for (std::size_t k = lines.front().Begin; k < lines.front().End; ++k) {
        caret += advance[k];
        layout.CaretStops.push_back(caret);
    }
    // Measuring ends here, before any glyph is requested with rasterising on.
    if (!withGlyphs) {
        return layout;
    }
    // Fills are held back and appended after all outlines, so no outline covers a neighbouring
    // glyph's fill.
    std::vector<GlyphQuad> fills;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        float x = 0.0f;
        if (style.Align == TextAlign::Center) {
            // Rounded to a whole pixel: 39 px of slack gives 19.5, which becomes 20.
            x = std::round((blockWidth - lineWidths[n]) * 0.5f);
        } else if (style.Align == TextAlign::End) {
            x = blockWidth - lineWidths[n];
        }
        const float y = lineHeight * static_cast<float>(n);
        for (std::size_t k = lines[n].Begin; k < lines[n].End; ++k) {
            const GlyphMetrics fill = source.Glyph(text[k], px, 0.0f, true);
            if (fill.Visible) {
                if (style.OutlinePx > 0.0f) {
                    const GlyphMetrics o = source.Glyph(text[k], px, style.OutlinePx, true);
                    if (o.Visible) {
                        layout.Glyphs.push_back({RectPx{x + o.Box.X, y + o.Box.Y, o.Box.W, o.Box.H},
                                                 o.Uv, o.Atlas, true});
                    }
                }
                fills.push_back({RectPx{x + fill.Box.X, y + fill.Box.Y, fill.Box.W, fill.Box.H},
                                 fill.Uv, fill.Atlas, false});
            }
            x += advance[k];
        }
    }
    layout.Glyphs.insert(layout.Glyphs.end(), fills.begin(), fills.end());
    return layout;
}

TextLayout NullFontSystem::Layout(std::string_view utf8, const TextStyle& style) {
    FixedGlyphs glyphs;
    return LayoutText(glyphs, utf8, style, true);
}

glm::vec2 NullFontSystem::Measure(std::string_view utf8, const TextStyle& style) {
    FixedGlyphs glyphs;
    return LayoutText(glyphs, utf8, style, false).Size;
}

}  // namespace engine::render
