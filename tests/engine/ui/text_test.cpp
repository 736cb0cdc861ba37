// Text quads with the fixed-metrics fonts (Latin half an em wide, CJK a whole em, lines 1.25
// em): alignment, scaling, shadow and outline order, wrapping, best fit and clipping.
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "UiFixture.h"

namespace engine::ui::uitest {
namespace {

// Draws one label at a time and inspects the quads it produces: their count, order, colour,
// position and clip. The fixed font metrics make every expectation simple arithmetic: at size 20 a
// Latin glyph advances 10 pixels and a line is 25 high. MakeText places the label and switches its
// shadow off, so a plain label gives one quad per visible glyph, and the tests then change a
// setting and draw again. Layout reuse is tested separately, with a font system that counts calls.
class TextTest : public UiFixture {
protected:
    // Each call creates a canvas of its own and puts the label's top-left corner at (100, 100),
    // the base of the coordinates expected below.
    Text* MakeText(const std::string& content, glm::vec2 size, float fontSize = 20.0f) {
        auto* text =
            MakeNode(MakeCanvas(), "label", {0, 0}, size, {100, 100})->AddComponent<Text>();
        text->Content = content;
        text->FontSize = fontSize;
        text->Shadow.Enabled = false;
        return text;
    }
    // Grows a box from inverted limits, so an empty list would yield a huge negative size; check
    // that there are quads first.
    static render::RectPx Bounds(const std::vector<render::UiQuad>& quads) {
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (const auto& q : quads) {
            x0 = std::min(x0, q.Rect.X);
            y0 = std::min(y0, q.Rect.Y);
            x1 = std::max(x1, q.Rect.X + q.Rect.W);
            y1 = std::max(y1, q.Rect.Y + q.Rect.H);
        }
        return {x0, y0, x1 - x0, y1 - y0};
    }
};

TEST_F(TextTest, AlignmentPlacesTheBlockInsideItsRectangle) {
    Text* text = MakeText("Hello", {200, 100});  // 5 glyphs of 10 px: 50 x 25 block
    struct Case {
        render::TextAlign X;
        VerticalAlign Y;
        glm::vec2 Origin;
    };
    // Centred, the free space is halved: 100 + (200 - 50) / 2 = 175 and 100 + (100 - 25) / 2 =
    // 137.5. At the end all of it comes first: 250 and 175.
    const std::vector<Case> cases = {
        {render::TextAlign::Start, VerticalAlign::Top, {100, 100}},
        {render::TextAlign::Center, VerticalAlign::Middle, {175, 137.5f}},
        {render::TextAlign::End, VerticalAlign::Bottom, {250, 175}},
    };
    for (const Case& c : cases) {
        text->AlignX = c.X;
        text->AlignY = c.Y;
        const std::vector<render::UiQuad> quads = Draw();
        ASSERT_EQ(quads.size(), 5u);
        // The first glyph's box starts an eighth of an em below the line's top.
        EXPECT_FLOAT_EQ(quads[0].Rect.X, std::round(c.Origin.x));
        // The line's origin is rounded to a whole pixel before the glyph offset of 20 / 8 = 2.5 is
        // added, so 137.5 becomes 138 and the box starts at 140.5.
        EXPECT_FLOAT_EQ(quads[0].Rect.Y, std::round(c.Origin.y) + 2.5f);
        EXPECT_TRUE(quads[0].AlphaTexture);
    }
}

TEST_F(TextTest, SizeFollowsTheCanvasScaleAndCjkTakesAWholeEm) {
    Text* text = MakeText("你好", {200, 100}, 16.0f);
    SetViewport({2560, 1440});
    const std::vector<render::UiQuad> quads = Draw();
    // The string holds six bytes but two characters, so glyphs must be counted after decoding
    // UTF-8.
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_FLOAT_EQ(quads[0].Rect.W, 32.0f);
    EXPECT_FLOAT_EQ(quads[1].Rect.X - quads[0].Rect.X, 32.0f);
    (void)text;
}

TEST_F(TextTest, ShadowThenOutlineThenFillSoItReadsOverBrightGround) {
    Text* text = MakeText("ab", {200, 100});
    text->Color = {1, 1, 0, 1};
    text->OutlineWidth = 2.0f;
    text->OutlineColor = {0, 0, 0, 1};
    text->Shadow.Enabled = true;
    text->Shadow.Offset = {2, 2};
    text->Shadow.Color = {0, 0, 0, 0.5f};
    const std::vector<render::UiQuad> quads = Draw();
    // Three layers of two glyphs, each layer complete before the next: shadow in 0 and 1, outline
    // in 2 and 3, fill in 4 and 5. Drawing glyph by glyph instead would let one letter's outline
    // cover its neighbour's fill.
    ASSERT_EQ(quads.size(), 6u);  // the fixed metrics give an outline glyph per glyph
    EXPECT_EQ(quads[0].Color, glm::vec4(0, 0, 0, 0.5f));
    EXPECT_EQ(quads[2].Color, glm::vec4(0, 0, 0, 1));
    EXPECT_EQ(quads[4].Color, glm::vec4(1, 1, 0, 1));
    EXPECT_FLOAT_EQ(quads[0].Rect.X - quads[2].Rect.X, 2.0f);
}

TEST_F(TextTest, WrappingBreaksAtTheRectangleWidth) {
    Text* text = MakeText("one two three", {60, 200});
    text->Wrap = true;
    text->AlignY = VerticalAlign::Top;
    const std::vector<render::UiQuad> quads = Draw();
    // "one two" needs 70 pixels and the width is 60, so each word gets its own line. Spaces
    // produce no quads: 3 + 3 + 5 = 11.
    ASSERT_EQ(quads.size(), 11u);
    std::vector<float> rows;
    for (const auto& q : quads) {
        // Exact comparison of floats works here because glyphs of one line share the same top.
        if (std::find(rows.begin(), rows.end(), q.Rect.Y) == rows.end()) {
            rows.push_back(q.Rect.Y);
        }
    }
    EXPECT_EQ(rows.size(), 3u);
    EXPECT_LE(Bounds(quads).W, 60.0f);
}

TEST_F(TextTest, BestFitShrinksToTheLargestWholeSizeThatFitsButNotBelowTheMinimum) {
    Text* text = MakeText("abcdefghij", {100, 50}, 40.0f);  // 200 px wide at 40
    text->BestFit = true;
    text->MinFontSize = 14.0f;
    std::vector<render::UiQuad> quads = Draw();
    ASSERT_EQ(quads.size(), 10u);
    EXPECT_FLOAT_EQ(quads[0].Rect.H, 20.0f);  // 10 glyphs of 10 px fill the 100 px exactly
    text->Content = "abcdefghijklmnopqrstuvwxyz";
    quads = Draw();
    // 26 glyphs would need a size below 8 to fit in 100 pixels, so the minimum wins and the text
    // overflows.
    EXPECT_FLOAT_EQ(quads[0].Rect.H, 14.0f);
    text->BestFit = false;
    quads = Draw();
    // Best fit must leave FontSize itself untouched, or the original 40 could not return here.
    EXPECT_FLOAT_EQ(quads[0].Rect.H, 40.0f);
}

TEST_F(TextTest, ClipToRectClipsTheGlyphsAndDropsThoseFullyOutside) {
    Text* text = MakeText("abcdefghij", {45, 30});
    text->ClipToRect = true;
    text->AlignY = VerticalAlign::Top;
    const std::vector<render::UiQuad> quads = Draw();
    // The fifth glyph spans 40..50 and is cut at 45; the sixth starts at 50, outside the
    // rectangle, and gives no quad.
    ASSERT_EQ(quads.size(), 5u);  // 4 whole glyphs and a cut one
    for (const auto& q : quads) {
        EXPECT_TRUE(q.Clipped);
        ExpectRect(q.ClipRect, {100, 100, 45, 30});
    }
}

// The fixed metrics, counting layouts, with a revision the test moves (an atlas rebuild).
class CountingFonts final : public render::FontSystem {
public:
    std::string FontName() const override { return "counting"; }
    render::TextLayout Layout(std::string_view utf8, const render::TextStyle& style) override {
        // Only Layout is counted, so measuring does not disturb the numbers the reuse test relies
        // on.
        ++Layouts;
        return _fixed.Layout(utf8, style);
    }
    glm::vec2 Measure(std::string_view utf8, const render::TextStyle& style) override {
        return _fixed.Measure(utf8, style);
    }
    float LineHeight(float px) const override { return _fixed.LineHeight(px); }
    std::uint64_t Revision() const override { return Rev; }
    int Layouts = 0;
    std::uint64_t Rev = 1;

private:
    render::NullFontSystem _fixed;
};

TEST_F(TextTest, ALayoutIsReusedUntilItsTextSizeRectangleOrAtlasChanges) {
    CountingFonts fonts;
    // The font system is registered by address and lives on this test's stack, so it has to be
    // unregistered before the test returns.
    render::SetCurrentFonts(&fonts);
    Text* text = MakeText("score 10", {200, 50});
    Draw();
    Draw();
    EXPECT_EQ(fonts.Layouts, 1);
    text->Content = "score 11";
    Draw();
    EXPECT_EQ(fonts.Layouts, 2);
    // The qualified name reaches the editable rectangle; the plain RectOf of these tests returns
    // pixels.
    ui::RectOf(text->GetGameObject()).SizeDelta = {300, 50};
    Draw();
    EXPECT_EQ(fonts.Layouts, 3);
    fonts.Rev = 2;  // the atlas was rebuilt: old glyph quads are no longer drawable
    const std::vector<render::UiQuad> quads = Draw();
    EXPECT_EQ(fonts.Layouts, 4);
    EXPECT_EQ(quads.size(), 7u);
    render::SetCurrentFonts(nullptr);
    Draw();  // another font system: laid out again, never reused across fonts
    // The counter stays at 4 because the fallback fonts did this layout, and the seven quads show
    // that the text was still drawn.
    EXPECT_EQ(fonts.Layouts, 4);
    EXPECT_EQ(Draw().size(), 7u);
}

TEST_F(TextTest, PreferredSizeIsInLogicalPixels) {
    Text* text = MakeText("abcd", {10, 10}, 20.0f);
    SetViewport({2560, 1440});
    // Four glyphs of 10 by one line of 25, although the canvas draws them at twice that size; the
    // 10 x 10 rectangle does not limit the answer.
    EXPECT_EQ(text->PreferredSize(), glm::vec2(40.0f, 25.0f));
}

}  // namespace
}  // namespace engine::ui::uitest
