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
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(NameCheck::FilterEmoji(in), out);
    }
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
    };
    for (const auto& c : cases) {
        const auto r = NameCheck::Check(c.Input);
        EXPECT_EQ(r.Input, c.Input);
        EXPECT_EQ(r.Cleaned, c.Cleaned) << c.Input;
        EXPECT_EQ(r.Accepted, c.Accepted) << c.Input;
        EXPECT_EQ(r.Reason, c.Reason) << c.Input;
    }
}

}  // namespace
}  // namespace game
