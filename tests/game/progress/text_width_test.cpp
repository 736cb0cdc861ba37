// Display width of names and the padding built on it.
#include "game/progress/TextWidth.h"

#include <gtest/gtest.h>

namespace game {
namespace {

TEST(TextWidth, CountsAsciiOneOtherTwoBeyondThePlaneFour) {
    struct Case {
        const char* Text;
        int32_t Width;
    };
    const Case cases[] = {
        {"", 0},
        {"ab", 2},
        {"老王", 4},
        {"é", 2},
        {"Mr 王", 5},
        {"\xF0\x9F\x98\x80", 4},  // one emoji: two UTF-16 units
        // Ill-formed UTF-8 counts as the word filter decodes it: one replacement character
        // (width 2) for each maximal ill-formed subpart.
        {"\xFF", 2},          // stray byte
        {"a\xE8\x80", 3},     // cut-off sequence: one replacement, not one per byte
        {"\xE8\x80z", 3},     // cut off before an ASCII letter
        {"\xC0\xAF", 4},      // overlong slash: neither byte can start a sequence
        {"\xED\xA0\x80", 6},  // encoded surrogate: three stray bytes
        {"\xF0\x9F\x98", 2},  // emoji cut short
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetStrLength(c.Text), c.Width) << c.Text;
    }
}

TEST(TextWidth, PaddingCentresOrFillsAfter) {
    EXPECT_EQ(StrInterpose("老王", 9), "  老王  ");
    EXPECT_EQ(StrInterpose("abc", 4), "abc") << "(4 - 3) / 2 = 0 spaces";
    EXPECT_EQ(StrInterpose("abcd", 4), "abcd");
    EXPECT_EQ(StrInterpose("abcdef", 4), "abcdef");
    EXPECT_EQ(StrInterpose("", -5), "");
    EXPECT_EQ(StrLeftpose("ab", 6), "ab\uE7C9\uE7C9\uE7C9\uE7C9");
    EXPECT_EQ(StrLeftpose("ab", 2), "ab");
}

}  // namespace
}  // namespace game
