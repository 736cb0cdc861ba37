// UTF-8 cleaning and code point offsets for editing.
#include "engine/ui/Utf8.h"

#include <gtest/gtest.h>

namespace engine::ui {
namespace {

TEST(Utf8, CleaningKeepsValidCodePointsAndDropsInvalidBytesAndControls) {
    struct Case {
        std::string In;
        std::string Out;
    };
    const std::vector<Case> cases = {
        {"abc", "abc"},
        {"名字ok", "名字ok"},
        {"a\xFF"
         "b",
         "ab"},                                    // a stray byte
        {"\xE4\xBD", ""},                          // a sequence cut short
        {"\xC0\xAF", ""},                          // an overlong '/'
        {"x\xED\xA0\x80y", "xy"},                  // an unpaired surrogate
        {"line\nbreak\ttab\x7F", "linebreaktab"},  // control characters
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},  // four bytes (U+1F600) are fine
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CleanUtf8Line(c.In), c.Out);
    }
}

TEST(Utf8, CodePointOffsetsNeverSplitACharacter) {
    const std::string s = "a名\xF0\x9F\x98\x80z";
    EXPECT_EQ(CodePointCount(s), 4u);
    EXPECT_EQ(ByteOffsetOfCodePoint(s, 0), 0u);
    EXPECT_EQ(ByteOffsetOfCodePoint(s, 1), 1u);
    EXPECT_EQ(ByteOffsetOfCodePoint(s, 2), 4u);
    EXPECT_EQ(ByteOffsetOfCodePoint(s, 3), 8u);
    EXPECT_EQ(ByteOffsetOfCodePoint(s, 4), s.size());
    EXPECT_EQ(ByteOffsetOfCodePoint(s, 99), s.size());
    EXPECT_EQ(FirstCodePoints(s, 2), "a名");
}

}  // namespace
}  // namespace engine::ui
