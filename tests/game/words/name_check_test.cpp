// Name cleaning (emoji and unusual characters, width limit) and the whole vetting verdict.
#include "game/words/NameCheck.h"

#include <gtest/gtest.h>

#include "game/words/SensitiveWordsDetectSys.h"
#include "game/words/StringHelper.h"

namespace game {
namespace {

TEST(NameCheck, WidthLimitCountsLatinAsOneAndOthersAsTwo) {
    const std::pair<std::u16string, std::u16string> cases[] = {
        {u"abcdefghijkl", u"abcdefghij"},
        {u"\u4E00\u4E8C\u4E09\u56DB\u4E94\u516D", u"\u4E00\u4E8C\u4E09\u56DB\u4E94"},
        {u"ab\u4E00\u4E8C\u4E09\u56DB\u4E94", u"ab\u4E00\u4E8C\u4E09\u56DB"},
        {u"abcdefghi\u4E00", u"abcdefghi"},  // 9 + 2 would exceed 10
        {u"", u""},
        // A character beyond the basic plane is kept whole or not at all, never half a pair.
        {u"abcdefg\xD83D\xDE00", u"abcdefg"},             // 7 + 4 would exceed 10
        {u"abcdef\xD83D\xDE00x", u"abcdef\xD83D\xDE00"},  // 6 + 4 fits; x would not
        {u"abcdefghi\xD83D", u"abcdefghi"},               // a lone high surrogate costs 2
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(NameCheck::RestrictInputContentLength(in, 10), out);
    }
}

TEST(NameCheck, EmojiAndUnusualCharactersAreRemoved) {
    const std::pair<std::u16string, std::u16string> cases[] = {
        {u"\xD83D\xDE00\xD83D\xDE03", u""},          // emoji only
        {u"a\u2702b\u2713c", u"abc"},                // scissors and check mark (dingbats)
        {u"x\uE000y", u"xy"},                        // private use
        {u"x\u0378y", u"xy"},                        // unassigned
        {u"\u5F20\u4F1F Ann", u"\u5F20\u4F1F Ann"},  // ordinary names stay
        {u"\u27B1", u"\u27B1"},                      // just past the dingbat range
        // Characters that never show: zero-width space and joiners, soft hyphen,
        // bidirectional controls, variation selectors, the keycap, controls, blank fillers.
        {u"a\u200Bb\u200Cc\u200Dd", u"abcd"},
        {u"sh\u00ADit\u202E\u2066", u"shit"},
        {u"1\uFE0F\u20E3 x\uFE0E", u"1 x"},
        {u"a\tb\u0007\uFEFF", u"ab"},
        {u"\u3164\u115F\uFFA0", u""},
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(NameCheck::FilterEmoji(in), out);
    }
}

TEST(NameCheck, InvisibleCharactersDoNotCountTowardsTheWidth) {
    const auto r = NameCheck::Check("abcdefghi\xE2\x80\x8Bj\xE2\x80\x8D");
    EXPECT_EQ(r.Cleaned, "abcdefghij");
}

TEST(NameCheck, VerdictCombinesCleaningAndTheWordList) {
    SensitiveWordsDetectSys::Destroy();
    struct Case {
        const char* Input;
        const char* Cleaned;
        bool Accepted;
        const char* Reason;
    };
    const Case cases[] = {
        {"\xE5\xBC\xA0\xE4\xBC\x9F", "\xE5\xBC\xA0\xE4\xBC\x9F", true, "ok"},
        {"\xF0\x9F\x98\x80", "", false, "empty"},
        {"Big Fucker", "Big Fucker", false, "sensitive"},
        // The cut happens before vetting: the rude word beyond the limit is not seen.
        {"abcdefghijfuck", "abcdefghij", true, "ok"},
        // Nothing left to match is as good as nothing at all.
        {"   ", "   ", false, "empty"},
        {"& &&", "& &&", false, "empty"},
        {"\xE2\x80\x8B\xE2\x80\x8D", "", false, "empty"},
        {"\xE3\x80\x80\xC2\xA0", "\xE3\x80\x80\xC2\xA0", false, "empty"},
    };
    for (const auto& c : cases) {
        const auto r = NameCheck::Check(c.Input);
        EXPECT_EQ(r.Input, c.Input);
        EXPECT_EQ(r.Cleaned, c.Cleaned) << c.Input;
        EXPECT_EQ(r.Accepted, c.Accepted) << c.Input;
        EXPECT_EQ(r.Reason, c.Reason) << c.Input;
    }
}

// The names a player types, against the shipped word list and allowed words: ordinary names in
// Chinese and Latin scripts (some holding a listed word inside an ordinary one, across a space
// or in a surname) pass; abusive ones pass in no disguise.
TEST(NameCheck, OrdinaryNamesPassAndAbusiveOnesAreRefusedInEveryDisguise) {
    SensitiveWordsDetectSys::Destroy();
    const char* ordinary[] = {
        "\xE5\xBC\xA0\xE4\xBC\x9F",                          // 张伟
        "\xE7\x8E\x8B\xE5\xB0\x8F\xE6\x98\x8E",              // 王小明
        "\xE6\xAC\xA7\xE9\x98\xB3\xE5\xA8\x9C\xE5\xA8\x9C",  // 欧阳娜娜
        "\xE6\x9B\xB9\xE6\x93\x8D",                          // 曹操
        "\xE5\x88\x98\xE5\xBE\xB7\xE5\x8D\x8E",              // 刘德华
        "\xE5\xB1\xB1\xE4\xB8\x8B",                          // 山下
        "\xE6\x98\xA5\xE6\x97\xA5\xE9\x87\x8E",              // 春日野
        "\xE5\x8F\xB2\xE6\xB6\x9B",                          // 史涛
        "Alice",
        "Bob Smith",
        "Anne-Marie",
        "Jos\xC3\xA9 Ruiz",
        "Cassandra",
        "Dickens",
        "Hitchcock",
        "Therapist",
        "Scunthorpe",
        "Penistone",
        "Milford",
        "Saltwater",
        "Nightwatch",
        "Matt Watts",
        "Scott Watt",
        "Kris Hitch",
        "Yamashita",
        "Kinoshita",
        "Matsushita",
        "Shi Tao",
        "Shi Ting",
        "Shi Tian",
        "Thorny",
        "Shiitake",
        "Pussycat",
        "Sniggering",
        "Fukuda",
        "Uranus",
        "Essex",
        "Glass",
        "Grapes",
        "Shabina",
        "Georgy",
        "\xEF\xBC\xA1\xEF\xBD\x8C\xEF\xBD\x89",  // Ａｌｉ in full width
    };
    for (const char* name : ordinary) {
        const auto r = NameCheck::Check(name);
        EXPECT_TRUE(r.Accepted) << name << " -> " << r.Cleaned << " (" << r.Reason << ")";
    }
    const char* abusive[] = {
        "fuck",
        "FUCK",
        "FuCk Off",
        "f u c k",
        "f&u&c&k",
        "\xEF\xBC\xA6\xEF\xBD\x95\xEF\xBD\x83\xEF\xBD\x8B",  // Ｆｕｃｋ in full width
        "\xEF\xBC\xA6u\xEF\xBC\xA3k",                        // mixed widths
        "\xEF\xBD\x86\xEF\xBD\x95\xE3\x80\x80\xEF\xBD\x83\xEF\xBD\x8B",  // ｆｕ　ｃｋ
        "f\xE2\x80\x8Buck",                                              // zero-width space inside
        ("sh\xC2\xAD"
         "it"),  // soft hyphen inside
        ("c\xE2\x80\x8D"
         "unt"),  // zero-width joiner inside
        ("b\xE2\x80\xAE"
         "itch"),  // right-to-left override inside
        ("n\xEF\xB8\x8F"
         "igga"),  // variation selector inside
        "S H I T",
        "Shitass",
        "Cunt",
        "Bitch&Co",
        "xXniggaXx",
        "n1gger",
        "Hitler",
        "MotherFuck",
        "cnm123",
        "TMD",
        "\xE5\x82\xBB\xE9\x80\xBC",              // 傻逼
        "\xE5\x82\xBB \xE9\x80\xBC",             // 傻 逼
        "\xE5\x82\xBB\xE2\x80\x8B\xE9\x80\xBC",  // 傻, zero-width space, 逼
        "\xE5\x82\xBB\xE3\x80\x80\xE9\x80\xBC",  // 傻, ideographic space, 逼
        ("\xE4\xBD\xA0\xE6\x98\xAF\xE5\x82\xBB"
         "B"),                                   // 你是傻B
        "\xE6\x93\x8D\xE4\xBD\xA0\xE5\xA6\x88",  // 操你妈
        "\xE4\xBB\x96\xE5\xAA\xBD\xE7\x9A\x84",  // 他媽的 (traditional)
    };
    for (const char* name : abusive) {
        const auto r = NameCheck::Check(name);
        EXPECT_FALSE(r.Accepted) << name << " -> " << r.Cleaned << " (" << r.Reason << ")";
        EXPECT_EQ(r.Reason, "sensitive") << name;
    }
    // Blank after cleaning: nothing, spaces, ampersands, invisible characters, blank fillers,
    // emoji alone.
    const char* blank[] = {"",
                           "   ",
                           "&&&",
                           " & ",
                           "\xE2\x80\x8B\xE2\x80\x8B",
                           "\xE3\x80\x80",
                           "\xE3\x85\xA4\xE3\x85\xA4",
                           "\xF0\x9F\x98\x80"};
    for (const char* name : blank) {
        const auto r = NameCheck::Check(name);
        EXPECT_FALSE(r.Accepted) << name;
        EXPECT_EQ(r.Reason, "empty") << name;
    }
}

}  // namespace
}  // namespace game
