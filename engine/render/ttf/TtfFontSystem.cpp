// SDL2_ttf text: fontconfig look-up, faces per size, glyph rasterising and atlas packing.
#include "engine/render/ttf/TtfFontSystem.h"

#include <SDL2/SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace engine::render::ttf {

namespace {

// A page holds one byte per texel, so each takes 1 MiB and the atlas at most 4 MiB.
constexpr int kPageSize = 1024;
constexpr int kMaxPages = 4;
// Pack adds this gap to the right of and below each glyph, so filtered sampling at a glyph's edge
// does not pick up its neighbour.
constexpr int kPadding = 1;

// Whole pixel sizes let nearby requests share one face and one cached glyph: 15.6 and 16.3 both
// become 16. The clamp bounds what a caller can ask for.
int SizeKey(float pixelSize) {
    return std::clamp(static_cast<int>(std::lround(pixelSize)), 4, 256);
}

// Widths that round to 0, such as 0.4, use the plain face.
int OutlineKey(float outlinePx) {
    return std::clamp(static_cast<int>(std::lround(outlinePx)), 0, 12);
}

}  // namespace

// Owns its TTF_Font. Faces must be destroyed before TTF_Quit, which the font system's destructor
// sees to by clearing _faces first.
struct TtfFontSystem::Face {
    TTF_Font* Font = nullptr;
    ~Face() {
        if (Font != nullptr) {
            TTF_CloseFont(Font);
        }
    }
};

// Fontconfig answers with its nearest font even when that lacks the requested language, so the
// match itself is checked for coverage before it is accepted.
std::optional<FontFile> FindFont(const std::string& pattern) {
    if (FcInit() == FcFalse) {
        return std::nullopt;
    }
    FcPattern* query = FcNameParse(reinterpret_cast<const FcChar8*>(pattern.c_str()));
    if (query == nullptr) {
        return std::nullopt;
    }
    // Chinese names and messages must render: insist on a font that covers them.
    FcPatternAddString(query, FC_LANG, reinterpret_cast<const FcChar8*>("zh-cn"));
    // Both substitutions must run before FcFontMatch: they apply the configured rules and fill in
    // the defaults that matching relies on.
    FcConfigSubstitute(nullptr, query, FcMatchPattern);
    FcDefaultSubstitute(query);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, query, &result);
    FcPatternDestroy(query);
    if (match == nullptr) {
        return std::nullopt;
    }
    std::optional<FontFile> found;
    FcChar8* file = nullptr;
    FcChar8* family = nullptr;
    int index = 0;
    FcLangSet* langs = nullptr;
    // A language set for Chinese of another territory also passes, since only FcLangDifferentLang
    // is refused.
    const bool coversChinese =
        FcPatternGetLangSet(match, FC_LANG, 0, &langs) == FcResultMatch &&
        FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("zh-cn")) != FcLangDifferentLang;
    // The file and family strings belong to `match`, so they are copied into FontFile before the
    // pattern is destroyed.
    if (coversChinese && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        FcPatternGetString(match, FC_FAMILY, 0, &family);
        found = FontFile{reinterpret_cast<const char*>(file), index,
                         family != nullptr ? reinterpret_cast<const char*>(family) : ""};
    }
    FcPatternDestroy(match);
    return found;
}

// Each early return leaves _ok false, which sends Layout, Measure and LineHeight to _fallback. The
// renderer is kept by reference and must outlive this object, because the destructor still
// destroys textures through it.
TtfFontSystem::TtfFontSystem(Renderer& renderer, std::string pattern) : _renderer(renderer) {
    std::optional<FontFile> file = FindFont(pattern);
    if (!file) {
        file = FindFont("sans-serif");
    }
    if (!file) {
        Log().error(
            "fonts: no font with Chinese coverage was found (install fonts-noto-cjk); text shows "
            "as boxes");
        return;
    }
    // SDL_ttf may already be running for someone else; _ownsTtf records that it was started here,
    // so that only then does the destructor quit it.
    if (TTF_WasInit() == 0) {
        if (TTF_Init() != 0) {
            Log().error("fonts: SDL_ttf cannot start: {}; text shows as boxes", TTF_GetError());
            return;
        }
        _ownsTtf = true;
    }
    _file = *file;
    _ok = true;
    // Opening one face now shows whether the file is usable at all. The face stays in the cache
    // for later use at size 24.
    if (FaceFor(24, 0) == nullptr) {
        _ok = false;
        return;
    }
    Log().info("fonts: {} ({}, face {})", _file.Family, _file.Path, _file.Index);
}

TtfFontSystem::~TtfFontSystem() {
    ClearAtlas();
    _faces.clear();
    if (_ownsTtf) {
        TTF_Quit();
    }
}

// Outline width is a setting of the font object, so each size and outline pair gets its own face
// instead of switching one back and forth. The map holds the faces by pointer, so a returned
// pointer stays valid as others are added, until the destructor clears them.
TtfFontSystem::Face* TtfFontSystem::FaceFor(int pixelSize, int outline) const {
    const auto key = std::make_pair(pixelSize, outline);
    auto it = _faces.find(key);
    if (it != _faces.end()) {
        return it->second.get();
    }
    auto face = std::make_unique<Face>();
    face->Font = TTF_OpenFontIndex(_file.Path.c_str(), pixelSize, _file.Index);
    if (face->Font == nullptr) {
        Log().error("fonts: {} cannot be opened: {}; text shows as boxes", _file.Path,
                    TTF_GetError());
        return nullptr;
    }
    TTF_SetFontHinting(face->Font, TTF_HINTING_LIGHT);
    TTF_SetFontKerning(face->Font, 1);
    if (outline > 0) {
        TTF_SetFontOutline(face->Font, outline);
    }
    Face* raw = face.get();
    _faces.emplace(key, std::move(face));
    return raw;
}

float TtfFontSystem::LineHeight(float pixelSize) const {
    Face* face = _ok ? FaceFor(SizeKey(pixelSize), 0) : nullptr;
    return face != nullptr ? static_cast<float>(TTF_FontLineSkip(face->Font))
                           : _fallback.LineHeight(pixelSize);
}

// Layout and Measure run the same LayoutText with this object as the glyph source, differing only
// in the last argument.
TextLayout TtfFontSystem::Layout(std::string_view utf8, const TextStyle& style) {
    if (!_ok) {
        return _fallback.Layout(utf8, style);
    }
    return LayoutText(*this, utf8, style, true);
}

glm::vec2 TtfFontSystem::Measure(std::string_view utf8, const TextStyle& style) {
    if (!_ok) {
        return _fallback.Measure(utf8, style);
    }
    return LayoutText(*this, utf8, style, false).Size;
}

// Kerning comes from the face without outline, so the outline width does not affect the spacing of
// pairs.
float TtfFontSystem::Kerning(char32_t left, char32_t right, float pixelSize) {
    Face* face = FaceFor(SizeKey(pixelSize), 0);
    if (face == nullptr) {
        return 0.0f;
    }
    return static_cast<float>(TTF_GetFontKerningSizeGlyphs32(face->Font, left, right));
}

// An entry can be made in two stages: a call without `rasterise` stores only the advance, and a
// later call with it adds the image. The early return therefore needs either a rasterised entry or
// a caller that wants no image.
GlyphMetrics TtfFontSystem::Glyph(char32_t codePoint, float pixelSize, float outlinePx,
                                  bool rasterise) {
    const int size = SizeKey(pixelSize);
    const int outline = OutlineKey(outlinePx);
    const GlyphKey key{codePoint, size, outline};
    auto it = _glyphs.find(key);
    if (it != _glyphs.end() && (it->second.Rasterised || !rasterise)) {
        return it->second.Metrics;
    }
    CachedGlyph& cached = _glyphs[key];
    Face* face = FaceFor(size, outline);
    if (face == nullptr) {
        return cached.Metrics;
    }
    // `it` was looked up before the entry was added, and inserting into a std::map keeps iterators
    // valid, so end() here still means the glyph is new.
    if (it == _glyphs.end()) {
        int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
        if (TTF_GlyphMetrics32(face->Font, codePoint, &minX, &maxX, &minY, &maxY, &advance) == 0) {
            cached.Metrics.Advance = static_cast<float>(advance);
        }
    }
    // These characters keep their advance but take no atlas space.
    const bool blank =
        codePoint == U' ' || codePoint == U'\t' || codePoint == U'\u3000' || codePoint == U'\n';
    if (rasterise && !blank && !cached.Rasterised) {
        cached.Rasterised = true;  // once, even when it fails: no retry every frame
        Rasterise(codePoint, *face, outline, cached.Metrics);
    }
    return cached.Metrics;
}

bool TtfFontSystem::Rasterise(char32_t codePoint, Face& face, int outline, GlyphMetrics& metrics) {
    // Rendering in white leaves the glyph's shape in the alpha channel, the only channel read
    // below.
    const SDL_Color white{255, 255, 255, 255};
    SDL_Surface* rendered = TTF_RenderGlyph32_Blended(face.Font, codePoint, white);
    if (rendered == nullptr) {
        return false;
    }
    SDL_Surface* surface = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(rendered);
    if (surface == nullptr) {
        return false;
    }
    // Crop to the inked box so the atlas holds no empty margins.
    const int w = surface->w;
    const int h = surface->h;
    // The box starts inside out, so a surface without any ink leaves x1 below x0 and is skipped.
    int x0 = w, y0 = h, x1 = -1, y1 = -1;
    SDL_LockSurface(surface);
    // Rows are stepped by pitch, in bytes, because they may be padded. ARGB8888 keeps alpha in the
    // top byte of the 32-bit value, whatever the byte order of the machine.
    auto alphaAt = [&](int x, int y) {
        const auto* row = static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch;
        return static_cast<std::uint8_t>(reinterpret_cast<const std::uint32_t*>(row)[x] >> 24);
    };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (alphaAt(x, y) != 0) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
        }
    }
    bool ok = false;
    if (x1 >= x0 && y1 >= y0) {
        const int cw = x1 - x0 + 1;
        const int ch = y1 - y0 + 1;
        std::vector<std::uint8_t> coverage(static_cast<std::size_t>(cw) * ch);
        for (int y = 0; y < ch; ++y) {
            for (int x = 0; x < cw; ++x) {
                coverage[static_cast<std::size_t>(y) * cw + x] = alphaAt(x0 + x, y0 + y);
            }
        }
        int page = 0, px = 0, py = 0;
        if (Pack(cw, ch, page, px, py) &&
            _renderer.UpdateTexture(_pages[page].Texture, px, py, cw, ch, coverage.data())) {
            // The rendered surface starts at the pen on the line's top; an outline face draws
            // `outline` pixels further up and left.
            metrics.Box = {static_cast<float>(x0 - outline), static_cast<float>(y0 - outline),
                           static_cast<float>(cw), static_cast<float>(ch)};
            // Texels become texture coordinates from 0 to 1: a glyph 64 wide at px = 256 spans
            // 0.25 to 0.3125.
            const float s = 1.0f / static_cast<float>(kPageSize);
            metrics.Uv = {static_cast<float>(px) * s, static_cast<float>(py) * s,
                          static_cast<float>(px + cw) * s, static_cast<float>(py + ch) * s};
            metrics.Atlas = _pages[page].Texture;
            metrics.Visible = true;
            ok = true;
        }
    }
    SDL_UnlockSurface(surface);
    SDL_FreeSurface(surface);
    return ok;
}

// Glyphs fill shelves from left to right. Only a page's lowest shelf is open, so a taller glyph
// can raise its height without overlapping anything. Three rounds cover the longest path: clear
// the full atlas, add a page, then place the glyph on it.
bool TtfFontSystem::Pack(int width, int height, int& page, int& x, int& y) {
    const int w = width + kPadding;
    const int h = height + kPadding;
    if (w > kPageSize || h > kPageSize) {
        return false;
    }
    // A new page when the others are full; when every page is full, start over (glyphs are
    // rasterised again as text asks for them).
    for (int round = 0; round < 3; ++round) {
        for (std::size_t i = 0; i < _pages.size(); ++i) {
            Page& p = _pages[i];
            // A 30 x 40 glyph needs 31 x 41 with padding. At CursorX 1000 that would end at 1031,
            // past 1024, so it starts a new shelf below the tallest glyph of the current one.
            if (p.CursorX + w > kPageSize) {  // next shelf
                p.ShelfY += p.ShelfHeight;
                p.ShelfHeight = 0;
                p.CursorX = 0;
            }
            if (p.ShelfY + h <= kPageSize) {
                page = static_cast<int>(i);
                x = p.CursorX;
                y = p.ShelfY;
                p.CursorX += w;
                p.ShelfHeight = std::max(p.ShelfHeight, h);
                return true;
            }
        }
        if (static_cast<int>(_pages.size()) < kMaxPages) {
            TextureOptions options;
            options.Format = TextureFormat::R8;
            // Glyph uploads leave out the padding, so the gaps keep these zeros and read as no
            // coverage.
            const std::vector<std::uint8_t> empty(static_cast<std::size_t>(kPageSize) * kPageSize,
                                                  0);
            const TextureId texture =
                _renderer.CreateTexture(kPageSize, kPageSize, empty.data(), options);
            if (!texture) {
                return false;
            }
            _pages.push_back({texture, 0, 0, 0});
        } else {
            Log().info("fonts: glyph atlas full; rebuilding it");
            ClearAtlas();
        }
    }
    return false;
}

// Pages and cached glyphs go together, because each glyph's Atlas and Uv refer to a page. Faces
// are kept, and the new _revision shows through Revision().
void TtfFontSystem::ClearAtlas() {
    for (Page& p : _pages) {
        _renderer.DestroyTexture(p.Texture);
    }
    _pages.clear();
    _glyphs.clear();
    ++_revision;
}

}  // namespace engine::render::ttf
