// UTF conversion and the matching normalisation.
#include "game/words/StringHelper.h"

#include <gtest/gtest.h>

namespace game {
namespace {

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

TEST(StringHelper, Utf16EncodingRoundTripsAndReplacesLoneSurrogates) {
    const std::string text = "Name \xE5\xBC\xA0 \xF0\x9F\x98\x80 \xEF\xBC\xA1";
    EXPECT_EQ(StringHelper::Utf16ToUtf8(StringHelper::Utf8ToUtf16(text)), text);
    EXPECT_EQ(StringHelper::Utf16ToUtf8(u"a\xD83D"), "a\xEF\xBF\xBD");
    EXPECT_EQ(StringHelper::Utf16ToUtf8(u"\xDE00z"), "\xEF\xBF\xBDz");
}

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

TEST(StringHelper, ToLowerAndRemoveReportsWhereEachUnitCameFrom) {
    std::vector<uint32_t> positions;
    EXPECT_EQ(StringHelper::ToLowerAndRemove(u"A B&c", u" &", &positions), u"abc");
    EXPECT_EQ(positions, (std::vector<uint32_t>{0, 2, 4}));
    EXPECT_EQ(StringHelper::ToLowerAndRemove(u" & ", u" &"), u"");
}

}  // namespace
}  // namespace game
