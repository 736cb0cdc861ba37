// Text layout with the fixed metrics: decoding, line breaking, alignment and caret stops.
#include "engine/render/Text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine::render {
namespace {

std::vector<std::string> LinesOf(const std::string& utf8, float wrapWidth, float px = 10.0f) {
    const std::vector<char32_t> text = DecodeUtf8(utf8);
    std::vector<float> advance;
    for (char32_t c : text) {
        advance.push_back(c < 0x800 ? px * 0.5f : px);
    }
    std::vector<std::string> out;
    for (const LineSpan& line : BreakLines(text, advance, wrapWidth)) {
        std::u32string part(text.begin() + static_cast<long>(line.Begin),
                            text.begin() + static_cast<long>(line.End));
        std::string utf8Line;
        for (char32_t c : part) {  // ASCII and BMP only in these cases
            if (c < 0x80) {
                utf8Line += static_cast<char>(c);
            } else {
                utf8Line += static_cast<char>(0xE0 | (c >> 12));
                utf8Line += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                utf8Line += static_cast<char>(0x80 | (c & 0x3F));
            }
        }
        out.push_back(utf8Line);
    }
    return out;
}

TEST(Utf8, InvalidBytesReadAsReplacementAndTheWalkGoesOn) {
    EXPECT_EQ(DecodeUtf8("a\xFF"
                         "b"),
              (std::vector<char32_t>{U'a', 0xFFFD, U'b'}));
    EXPECT_EQ(DecodeUtf8("\xE4\xBD"), (std::vector<char32_t>{0xFFFD}));  // cut short
    EXPECT_EQ(DecodeUtf8("你好"), (std::vector<char32_t>{0x4F60, 0x597D}));
}

TEST(BreakLines, WrapsAtSpacesBetweenCjkAndInsideOverlongWords) {
    struct Case {
        std::string Text;
        float Wrap;
        std::vector<std::string> Lines;
    };
    // Latin advances 5 px, CJK 10 px.
    const std::vector<Case> cases = {
        {"hello world", 0.0f, {"hello world"}},
        {"hello world", 30.0f, {"hello", "world"}},    // the space belongs to no line
        {"hello   world", 30.0f, {"hello", "world"}},  // a run of spaces too
        {"a\nb", 0.0f, {"a", "b"}},                    // explicit breaks always
        {"abcdefghij", 25.0f, {"abcde", "fghij"}},     // one word wider than the line
        {"你好世界", 20.0f, {"你好", "世界"}},         // CJK breaks anywhere
        {"ab你好", 20.0f, {"ab你", "好"}},
        {"", 10.0f, {""}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LinesOf(c.Text, c.Wrap), c.Lines) << c.Text << " at " << c.Wrap;
    }
}

TEST(NullFonts, LayoutSizesAlignmentAndCaretStops) {
    NullFontSystem fonts;
    TextStyle style;
    style.PixelSize = 20.0f;
    const TextLayout one = fonts.Layout("ab你", style);
    EXPECT_EQ(one.Size, glm::vec2(40.0f, 25.0f));
    EXPECT_EQ(one.Lines, 1);
    EXPECT_EQ(one.CaretStops, (std::vector<float>{0.0f, 10.0f, 20.0f, 40.0f}));
    EXPECT_EQ(one.Glyphs.size(), 3u);

    style.WrapWidth = 45.0f;
    style.Align = TextAlign::Center;
    const TextLayout two = fonts.Layout("abcd ef", style);
    ASSERT_EQ(two.Lines, 2);
    EXPECT_EQ(two.Size.y, 50.0f);
    // "ef" is 20 wide in a 40 wide block: centred 10 in; on the second line.
    EXPECT_EQ(two.Glyphs[4].Rect.X, 10.0f);
    EXPECT_GT(two.Glyphs[4].Rect.Y, 25.0f);

    style.OutlinePx = 2.0f;
    style.WrapWidth = 0.0f;
    const TextLayout outlined = fonts.Layout("a b", style);
    ASSERT_EQ(outlined.Glyphs.size(), 4u);  // two outlines first, then two fills
    EXPECT_TRUE(outlined.Glyphs[0].Outline);
    EXPECT_FALSE(outlined.Glyphs[3].Outline);
    EXPECT_EQ(fonts.Measure("a b", style), outlined.Size);
}

}  // namespace
}  // namespace engine::render
