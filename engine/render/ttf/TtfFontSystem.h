// Text through SDL2_ttf: the system's CJK font found with fontconfig, glyphs rasterised once
// per size and outline into R8 atlas pages on the renderer. Without a usable font it says so
// once and lays text out with the fixed metrics, glyphs showing as placeholder boxes.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/render/Text.h"
#include "engine/render/TextLayoutCore.h"

namespace engine::render::ttf {

struct FontFile {
    std::string Path;
    int Index = 0;  // face inside a collection (.ttc)
    std::string Family;
};

// The best match for a fontconfig pattern ("Noto Sans CJK SC:style=Bold"); none when
// fontconfig finds no file or only a font without CJK coverage.
std::optional<FontFile> FindFont(const std::string& pattern);

class TtfFontSystem final : public FontSystem, private GlyphSource {
public:
    // `pattern` is tried first, then a CJK sans of any weight.
    explicit TtfFontSystem(Renderer& renderer, std::string pattern = "Noto Sans CJK SC:style=Bold");
    ~TtfFontSystem() override;
    TtfFontSystem(const TtfFontSystem&) = delete;
    TtfFontSystem& operator=(const TtfFontSystem&) = delete;

    // False when no font could be opened (the fixed metrics are in use).
    bool Ok() const { return _ok; }
    std::string FontName() const override { return _ok ? _file.Family : "null"; }
    TextLayout Layout(std::string_view utf8, const TextStyle& style) override;
    glm::vec2 Measure(std::string_view utf8, const TextStyle& style) override;
    float LineHeight(float pixelSize) const override;
    std::uint64_t Revision() const override { return _revision; }

    int AtlasPages() const { return static_cast<int>(_pages.size()); }
    std::size_t CachedGlyphs() const { return _glyphs.size(); }

private:
    struct Face;
    struct Page {
        TextureId Texture;
        int ShelfY = 0;
        int ShelfHeight = 0;
        int CursorX = 0;
    };
    struct CachedGlyph {
        GlyphMetrics Metrics;
        bool Rasterised = false;
    };
    using GlyphKey = std::tuple<char32_t, int, int>;  // code point, pixel size, outline

    GlyphMetrics Glyph(char32_t codePoint, float pixelSize, float outlinePx,
                       bool rasterise) override;
    float Kerning(char32_t left, char32_t right, float pixelSize) override;
    Face* FaceFor(int pixelSize, int outline) const;
    bool Rasterise(char32_t codePoint, Face& face, int outline, GlyphMetrics& metrics);
    bool Pack(int width, int height, int& page, int& x, int& y);
    void ClearAtlas();

    Renderer& _renderer;
    FontFile _file;
    bool _ok = false;
    bool _ownsTtf = false;
    mutable std::map<std::pair<int, int>, std::unique_ptr<Face>> _faces;
    std::map<GlyphKey, CachedGlyph> _glyphs;
    std::vector<Page> _pages;
    NullFontSystem _fallback;
    std::uint64_t _revision = 0;
};

}  // namespace engine::render::ttf
