// UTF conversion and the matching normalisation.
#include "game/words/StringHelper.h"

#include <gtest/gtest.h>

namespace game {
namespace {

// Each U+FFFD stands for the longest run of bytes that could begin a valid character. E4 B8 is a
// good start cut short, so it gives one. ED cannot be followed by A0, nor F4 by 90, so there every
// byte is replaced separately, giving three and four.
TEST(StringHelper, Utf8DecodingReplacesEachIllFormedSubpartOnce) {
    struct Case {
        const char* Name;
        std::string In;
        std::u16string Out;
    };
    const Case cases[] = {
        {"ascii", "Ab1", u"Ab1"},
        {"chinese", "\xE5\xBC\xA0\xE4\xBC\x9F", u"\u5F20\u4F1F"},
        {"emoji becomes a pair", "\xF0\x9F\x98\x80", u"\xD83D\xDE00"},
        {"lone continuation", "a\x80z", u"a\uFFFDz"},
        {"overlong lead", "\xC0\x80", u"\uFFFD\uFFFD"},
        {"truncated at end", "a\xE4\xB8", u"a\uFFFD"},
        {"truncated before ascii", "\xE4\xB8z", u"\uFFFDz"},
        {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"invalid lead byte", "\xFF", u"\uFFFD"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StringHelper::Utf8ToUtf16(c.In), c.Out) << c.Name;
    }
}

// The full-width A in the text must come back unchanged, so these conversions do no folding. EF BF
// BD is U+FFFD in UTF-8, expected for a high half at the end and for a low half with nothing
// before it.
TEST(StringHelper, Utf16EncodingRoundTripsAndReplacesLoneSurrogates) {
    const std::string text = "Name \xE5\xBC\xA0 \xF0\x9F\x98\x80 \xEF\xBC\xA1";
    EXPECT_EQ(StringHelper::Utf16ToUtf8(StringHelper::Utf8ToUtf16(text)), text);
    EXPECT_EQ(StringHelper::Utf16ToUtf8(u"a\xD83D"), "a\xEF\xBF\xBD");
    EXPECT_EQ(StringHelper::Utf16ToUtf8(u"\xDE00z"), "\xEF\xBF\xBDz");
}

// Mapping is one unit to one unit, which keeps positions valid. Full Unicode lower-casing of
// U+0130 gives two units, i and a combining dot; here it gives plain i. Half a surrogate pair
// passes through, and full-width A stays full width.
TEST(StringHelper, LowerCaseIsUnicodeAwareAndKeepsUnitCount) {
    const std::pair<char16_t, char16_t> cases[] = {
        {u'A', u'a'},           {u'z', u'z'},           {u'\u00C4', u'\u00E4'},  // Ä
        {u'\u0414', u'\u0434'},                                                  // Cyrillic De
        {u'\uFF21', u'\uFF41'},                                                  // full-width A
        {u'\u0130', u'i'},                                                       // dotted capital I
        {u'\u5F20', u'\u5F20'}, {u'\xD83D', u'\xD83D'}, {u'&', u'&'},
    };
    for (auto [in, out] : cases) {
        EXPECT_EQ(StringHelper::ToLower(in), out) << static_cast<int>(in);
    }
}

// Positions index the input, not the result: in "A B&c" the kept letters sit at 0, 2 and 4.
TEST(StringHelper, ToLowerAndRemoveReportsWhereEachUnitCameFrom) {
    std::vector<uint32_t> positions;
    EXPECT_EQ(StringHelper::ToLowerAndRemove(u"A B&c", u" &", &positions), u"abc");
    EXPECT_EQ(positions, (std::vector<uint32_t>{0, 2, 4}));
    EXPECT_EQ(StringHelper::ToLowerAndRemove(u" & ", u" &"), u"");
    // A character beyond the plane keeps both its units and both their positions.
    EXPECT_EQ(StringHelper::ToLowerAndRemove(u"\u200Bx\xD83D\xDE00", u"", &positions),
              u"x\xD83D\xDE00");
    // The vector still held 0, 2, 4 from the earlier call, so this also shows that it is refilled,
    // not appended to. The zero-width space at 0 goes even though the removal set is empty.
    EXPECT_EQ(positions, (std::vector<uint32_t>{1, 2, 3}));
}

TEST(StringHelper, MatchingFormDropsSpacesAndInvisiblesAndFoldsFullWidth) {
    struct Case {
        const char* Name;
        std::u16string In;
        std::u16string Out;
    };
    const Case cases[] = {
        {"zero-width space and joiners", u"a\u200Bb\u200Cc\u200Dd\u2060e", u"abcde"},
        {"soft hyphen", u"sh\u00ADit", u"shit"},
        {"bidirectional controls", u"\u202Eab\u202C\u2066c\u2069\u200F", u"abc"},
        {"variation selectors and keycap", u"1\uFE0F\u20E3x\uFE00", u"1x"},
        {"byte order mark and controls", u"\uFEFFa\tb\r\nc\u0007", u"abc"},
        {"tag characters beyond the plane",
         u"a\xDB40\xDC41"
         u"b",
         u"ab"},
        {"blank fillers", u"\u3164a\u115Fb\uFFA0", u"ab"},
        {"every kind of space", u"a\u00A0b\u3000c\u2003d\u202F", u"abcd"},
        {"full width to ASCII", u"\uFF26\uFF35\uFF23\uFF2B\uFF01", u"fuck!"},
        {"ordinary text stays", u"\u5F20\u4F1F-Ann.", u"\u5F20\u4F1F-ann."},
    };
    for (const auto& c : cases) {
        // The set names only the space and the ampersand; every other dropped character is removed
        // by the function itself. Unlike ToLower alone, it turns U+FF26 into ASCII f. Hyphens and
        // full stops are kept.
        EXPECT_EQ(StringHelper::ToLowerAndRemove(c.In, u" &"), c.Out) << c.Name;
    }
}

}  // namespace
}  // namespace game
