// Word list parsing, detection and masking of the sensitive-word trie.
#include "game/words/WordFilter.h"

#include <gtest/gtest.h>

#include <random>

#include "engine/core/Log.h"
#include "engine/resources/Resources.h"
#include "game/words/StringHelper.h"

namespace game {
namespace {

TEST(WordFilter, ListFormatCountsOnlyCommaTerminatedNonEmptyWords) {
    const std::pair<const char*, size_t> cases[] = {
        {"ab,abc,x,", 3},
        {"ab,abc,x", 2},
        {",,ab,,", 1},
        {"", 0},
        {"ab,AB,a b,", 1},  // entries are normalised, so these are one word
        {"\xEF\xBB\xBFhello,\r\nworld,\r\n\t,", 2},
    };
    for (auto [list, words] : cases) {
        EXPECT_EQ(WordFilter::Create(list)->WordCount(), words) << list;
    }
}

TEST(WordFilter, DetectionAfterNormalisation) {
    struct Case {
        const char* List;
        const char* Text;
        bool Sensitive;
    };
    const Case cases[] = {
        {"ab,", "Xab", true},
        {"ab,", "A B", true},
        {"ab,", "a&b", true},
        {"ab,", "ba", false},
        {"ab,", "", true},  // an empty name is never acceptable
        {"abc,", "ababc", true},
        {"abc,", "abab", false},
        // The text ending inside the partial match "shit" of "shitty" must not end the search.
        {"shitty,hit,", "shit", true},
        {"shitty,hit,", "shi", false},
        // Entries written with capitals, spaces, ampersands or line breaks are live.
        {"Bad Word,\r\n", "xbadwordx", true},
        {"r&d,", "RD", true},
        {"\xEF\xBB\xBFzz,", "zz", true},
        // Full-width capitals lower to full-width small letters, not to ASCII.
        {"\xEF\xBD\x86\xEF\xBD\x95,", "\xEF\xBC\xA6\xEF\xBC\xB5", true},
        {"\xEF\xBD\x86\xEF\xBD\x95,", "fu", false},
        {"\xE5\x82\xBB\xE9\x80\xBC,", "\xE4\xBD\xA0\xE5\x82\xBB\xE9\x80\xBC", true},
        {"\xE5\x82\xBB\xE9\x80\xBC,", "\xE5\x82\xBB", false},
        // Ill-formed input decodes to U+FFFD and cannot smuggle bytes into a match.
        {"ab,",
         "a\xFF"
         "b",
         false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WordFilter::Create(c.List)->HasSensitiveWords(c.Text), c.Sensitive)
            << "list '" << c.List << "' text '" << c.Text << "'";
    }
}

TEST(WordFilter, OverlongWordIsCutTo21UnitsWithOneErrorPerDroppedUnit) {
    engine::LogCapture log;
    const std::string word = "abcdefghijklmnopqrstuvwxy";  // 25 units
    auto filter = WordFilter::Create(word + ",");
    EXPECT_EQ(log.Count("abcdefghijklmnopqrstu"), 4);
    EXPECT_TRUE(filter->HasSensitiveWords("abcdefghijklmnopqrstu"));
    EXPECT_FALSE(filter->HasSensitiveWords("abcdefghijklmnopqrst"));
}

TEST(WordFilter, CutNeverKeepsHalfASurrogatePair) {
    // 20 units then an emoji: the 21-unit cut falls between the two halves of the pair.
    const std::string word = std::string(20, 'a') + "\xF0\x9F\x98\x80";
    auto filter = WordFilter::Create(word + ",");
    // Another emoji sharing the high half must match only because of the 20 a's, and masking
    // must not split it.
    const std::string text = std::string(20, 'a') + "\xF0\x9F\x98\x83";
    EXPECT_TRUE(filter->HasSensitiveWords(text));
    EXPECT_EQ(filter->FilterSensitiveWords(text), std::string(20, '*') + "\xF0\x9F\x98\x83");
}

TEST(WordFilter, MaskingCoversExactlyTheMatchedUnits) {
    struct Case {
        const char* List;
        const char* Text;
        const char* Masked;
    };
    const Case cases[] = {
        {"ab,", "Xabc", "X**c"},
        {"ab,", "x ab", "x **"},  // positions map back across the removed space
        {"ab,", "a b", "* *"},
        {"ab,", "A&B ab", "*&* **"},
        {"ab,", "ba", "ba"},
        {"ab,", "", ""},
        {"abc,", "ababc", "ab***"},
        {"shitty,hit,", "shit", "s***"},
        {"ab,bc,", "abc", "**c"},
        {"\xE5\x82\xBB\xE9\x80\xBC,", "\xE4\xBD\xA0\xE5\x82\xBB \xE9\x80\xBC!", "\xE4\xBD\xA0* *!"},
        // A word holding an emoji masks both units of its pair.
        {"x\xF0\x9F\x98\x80,", "ax\xF0\x9F\x98\x80z", "a***z"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WordFilter::Create(c.List)->FilterSensitiveWords(c.Text), c.Masked)
            << "list '" << c.List << "' text '" << c.Text << "'";
    }
}

TEST(WordFilter, InitReplacesAndDestroyEmptiesTheTrie) {
    auto filter = WordFilter::Create("old,");
    EXPECT_TRUE(filter->InitSensitiveWords("new,"));
    EXPECT_FALSE(filter->HasSensitiveWords("old"));
    EXPECT_TRUE(filter->HasSensitiveWords("new"));
    filter->Destroy();
    EXPECT_FALSE(filter->HasSensitiveWords("new"));
    EXPECT_EQ(filter->FilterSensitiveWords("new"), "new");
    EXPECT_TRUE(filter->HasSensitiveWords(""));
}

// The list as an independent reading of the format: split at commas, drop the last piece,
// normalise each piece the way entries are documented to be normalised.
std::vector<std::u16string> BruteForceWords(const std::string& list) {
    std::vector<std::u16string> words;
    const std::u16string units = StringHelper::Utf8ToUtf16(list);
    size_t begin = 0;
    for (size_t i = 0; i < units.size(); ++i) {
        if (units[i] == u',') {
            std::u16string w;
            for (char16_t u : units.substr(begin, i - begin)) {
                if (std::u16string_view(u" &\r\n\t\uFEFF").find(u) == std::u16string_view::npos) {
                    w.push_back(StringHelper::ToLower(u));
                }
            }
            if (w.size() > WordFilter::MaxWordLength) {
                w.resize(WordFilter::MaxWordLength);
            }
            if (!w.empty()) {
                words.push_back(w);
            }
            begin = i + 1;
        }
    }
    return words;
}

TEST(WordFilter, DetectionAgreesWithBruteForceOnTheShippedList) {
    const auto list = engine::Resources::LoadText("DirtyWords");
    ASSERT_TRUE(list.has_value());
    const auto words = BruteForceWords(*list);
    ASSERT_GE(words.size(), 300u);
    auto filter = WordFilter::Create(*list);
    EXPECT_EQ(filter->WordCount(), words.size());

    // Texts are glued from pieces of listed words (so partial and overlapping matches are
    // common), upper-cased units, spaces, ampersands and ordinary characters.
    std::mt19937 rng(20261222);
    const std::u16string filler = u"aeiouxyz \u5F20\u4F1F&ABC\uFF21";
    int sensitive = 0;
    for (int n = 0; n < 10000; ++n) {
        std::u16string text;
        const int pieces = std::uniform_int_distribution<int>(1, 4)(rng);
        for (int p = 0; p < pieces; ++p) {
            if (rng() % 3 == 0) {
                text.push_back(filler[rng() % filler.size()]);
                continue;
            }
            const auto& w = words[rng() % words.size()];
            const size_t from = rng() % w.size();
            const size_t len = 1 + rng() % (w.size() - from);
            for (char16_t u : w.substr(from, len)) {
                text.push_back(rng() % 5 == 0 && u >= u'a' && u <= u'z' ? u - 32 : u);
            }
        }
        const std::u16string norm = StringHelper::ToLowerAndRemove(text, WordFilter::RemoveChars);
        bool expected = text.empty();
        for (const auto& w : words) {
            expected = expected || norm.find(w) != std::u16string::npos;
        }
        const std::string utf8 = StringHelper::Utf16ToUtf8(text);
        ASSERT_EQ(filter->HasSensitiveWords(utf8), expected) << utf8;
        if (!expected) {
            EXPECT_EQ(filter->FilterSensitiveWords(utf8), utf8);
        }
        sensitive += expected ? 1 : 0;
    }
    // Both outcomes must be well represented for the comparison to mean anything.
    EXPECT_GT(sensitive, 1000);
    EXPECT_LT(sensitive, 9000);
}

}  // namespace
}  // namespace game
