// Text through the system's CJK font: metrics, outlines around fills, atlas reuse, and real
// pixels on the GL renderer.
#include "engine/render/ttf/TtfFontSystem.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/render/Image.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/gl/GlRenderer.h"
#include "support/GlContext.h"

namespace engine::render::ttf {
namespace {

// Lays out mixed Chinese and Latin text with an installed font and checks sizes, glyph order and
// caching, then draws such a layout and counts the coloured pixels. The layout tests need only a
// NullRenderer to hold the atlas, while the last one needs a GL context. Rectangles that share an
// edge count as contained here.
bool Contains(const RectPx& outer, const RectPx& inner) {
    return outer.X <= inner.X && outer.Y <= inner.Y && outer.X + outer.W >= inner.X + inner.W &&
           outer.Y + outer.H >= inner.Y + inner.H;
}

TEST(TtfFonts, ChineseAndLatinLayOutWithOutlinesAroundTheirFills) {
    NullRenderer renderer;
    TtfFontSystem fonts(renderer);
    ASSERT_TRUE(fonts.Ok()) << "fonts-noto-cjk is installed by scripts/install-deps";
    EXPECT_NE(fonts.FontName().find("CJK"), std::string::npos) << fonts.FontName();

    TextStyle style;
    style.PixelSize = 32.0f;
    style.OutlinePx = 2.0f;
    const TextLayout layout = fonts.Layout("你好 ab", style);
    // Two CJK glyphs about an em wide each, a space, two Latin letters about half an em.
    EXPECT_GT(layout.Size.x, 32.0f * 2.5f);
    EXPECT_LT(layout.Size.x, 32.0f * 4.0f);
    EXPECT_GE(layout.Size.y, 32.0f);
    // The space yields no quad, so five characters give four glyphs, doubled by the outline.
    // Outline i and fill i + 4 belong to the same character.
    ASSERT_EQ(layout.Glyphs.size(), 8u);  // four outlines, then four fills
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_TRUE(layout.Glyphs[i].Outline);
        EXPECT_TRUE(layout.Glyphs[i].Atlas);
        EXPECT_TRUE(Contains(layout.Glyphs[i].Rect, layout.Glyphs[i + 4].Rect)) << i;
    }
    // The same text again rasterises nothing new.
    const std::size_t cached = fonts.CachedGlyphs();
    fonts.Layout("你好 ab", style);
    EXPECT_EQ(fonts.CachedGlyphs(), cached);
    EXPECT_EQ(fonts.AtlasPages(), 1);
    EXPECT_EQ(fonts.Measure("你好 ab", style), layout.Size);
}

TEST(TtfFonts, AnUnknownFontPatternStillFindsACjkFace) {
    NullRenderer renderer;
    TtfFontSystem fonts(renderer, "No Such Font Family 123");
    EXPECT_TRUE(fonts.Ok());
}

TEST(TtfFonts, TextReachesThePixels) {
    // The context, the renderer and the fonts are declared in the order they depend on each other,
    // so they are destroyed in the reverse order.
    testsupport::GlContext context(256, 64);
    if (!context.Ok()) {
        GTEST_SKIP() << context.Why();
    }
    std::string error;
    auto renderer = gl::GlRenderer::Create(error);
    ASSERT_NE(renderer, nullptr) << error;
    TtfFontSystem fonts(*renderer);
    ASSERT_TRUE(fonts.Ok());
    TextStyle style;
    style.PixelSize = 28.0f;
    style.OutlinePx = 2.0f;
    const TextLayout layout = fonts.Layout("挖掘者 Valdrix", style);
    FrameData frame;
    RenderPass& pass = frame.Passes.emplace_back();
    pass.Width = 256;
    pass.Height = 64;
    pass.DrawScene = false;
    // This green comes out near (77, 179, 77), which neither the yellow nor the dark count below
    // accepts.
    pass.ClearColor = {0.3f, 0.7f, 0.3f, 1.0f};
    // Quads keep the layout's order, outlines before fills, so that the fills are painted over the
    // outlines.
    for (const GlyphQuad& g : layout.Glyphs) {
        UiQuad q;
        // Layout positions start near the origin. The offset moves the text in from the window's
        // edge, leaving room for the outlines.
        q.Rect = {g.Rect.X + 8.0f, g.Rect.Y + 12.0f, g.Rect.W, g.Rect.H};
        q.Uv = g.Uv;
        q.Texture = g.Atlas;
        q.AlphaTexture = true;
        q.Color =
            g.Outline ? glm::vec4(0.1f, 0.1f, 0.1f, 1.0f) : glm::vec4(1.0f, 0.92f, 0.0f, 1.0f);
        pass.Ui.push_back(q);
    }
    renderer->Render(frame);
    Image image;
    ASSERT_TRUE(renderer->ReadPixels(image.Rgba, image.Width, image.Height));
    int yellow = 0;
    int dark = 0;
    for (std::size_t i = 0; i < image.Rgba.size(); i += 4) {
        // Each comparison adds 0 or 1. The fill colour is near (255, 235, 0) and the outline near
        // (26, 26, 26), so each meets only its own test.
        yellow += image.Rgba[i] > 200 && image.Rgba[i + 1] > 200 && image.Rgba[i + 2] < 80;
        dark += image.Rgba[i] < 60 && image.Rgba[i + 1] < 60;
    }
    EXPECT_GT(yellow, 300);  // the fills
    EXPECT_GT(dark, 300);    // the outlines around them
    // The picture is written only when the variable is set, and the result of saving does not
    // affect the test.
    if (const char* out = std::getenv("VALDRIX_TEST_IMAGES")) {
        SavePng(std::string(out) + "/ttf_text.png", image);
    }
}

}  // namespace
}  // namespace engine::render::ttf
