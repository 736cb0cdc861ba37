// Word list parsing, detection and masking of the sensitive-word trie.
#include "game/words/WordFilter.h"

#include <gtest/gtest.h>

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf16.h>

#include <cstdint>
#include <random>
#include <set>

#include "engine/core/Log.h"
#include "engine/resources/Resources.h"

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
        // Full-width letters fold to ASCII, in the list and in the text.
        {"\xEF\xBD\x86\xEF\xBD\x95,", "\xEF\xBC\xA6\xEF\xBC\xB5", true},
        {"\xEF\xBD\x86\xEF\xBD\x95,", "fU", true},
        {"fu,", "\xEF\xBC\xA6\xE3\x80\x80\xEF\xBD\x95", true},  // with a full-width space
        // Invisible characters inside a word do not hide it.
        {"fuck,",
         "f\xE2\x80\x8Bu\xC2\xAD"
         "c\xE2\x80\x8Dk",
         true},
        {"fuck,",
         "fu\xEF\xB8\x8F\xE2\x80\xAE"
         "ck",
         true},
        // A text with nothing left to match is a blank name, refused like an empty one.
        {"ab,", " & &", true},
        {"ab,", "\xE2\x80\x8B\xE3\x80\x80", true},
        {"", "  ", true},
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

TEST(WordFilter, MatchesWhollyInsideAnAllowedWordDoNotCount) {
    struct Case {
        const char* List;
        const char* Allowed;
        const char* Text;
        const char* Masked;  // equal to Text: not sensitive
    };
    const Case cases[] = {
        {"cunt,", "scunthorpe,", "Scunthorpe", "Scunthorpe"},
        {"cunt,", "scunthorpe,", "SCUNT HORPE", "SCUNT HORPE"},
        {"cunt,", "scunthorpe,", "cunt scunthorpe", "**** scunthorpe"},
        {"cunt,", "scunthorpe,", "scunthorp", "s****horp"},  // not the whole allowed word
        // A match that starts inside an allowed word but runs past its end counts.
        {"horpes,", "scunthorpe,", "scunthorpes", "scunt******"},
        // So does a longer listed word at the same start: shortest counting match is masked.
        {"shit,shitass,", "shita,", "Yamashita", "Yamashita"},
        {"shit,shitass,", "shita,", "shitass", "*******"},
        {"shit,shitass,", "shita,", "shit yamashita", "**** yamashita"},
        // Overlapping allowed words: being inside any one of them is enough.
        {"bc,", "abc,bcd,", "xbcdx", "xbcdx"},
        {"bcd,", "abc,cde,", "abcde", "a***e"},
    };
    for (const auto& c : cases) {
        auto filter = WordFilter::Create(c.List, c.Allowed);
        const std::string text = c.Text;
        EXPECT_EQ(filter->HasSensitiveWords(text), text != c.Masked) << c.Text;
        EXPECT_EQ(filter->FilterSensitiveWords(text), c.Masked) << c.Text;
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

// The reference: the documented matching rules written with ICU alone, none of the filter's
// helpers. Decode (ICU's converter), then per code point: drop '&', every White_Space
// character, controls (Cc), format characters (Cf), other default-ignorable code points,
// variation selectors and the keycap; fold full-width forms through NFKC to the ASCII
// character they stand for; lower-case what lies in the basic plane.
struct ReferenceForm {
    icu::UnicodeString Units;   // the decoded text
    std::u16string Form;        // what is matched
    std::vector<int32_t> From;  // per unit of Form: its unit in Units
};

ReferenceForm Reference(const std::string& utf8) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfkc = icu::Normalizer2::getNFKCInstance(status);
    EXPECT_TRUE(U_SUCCESS(status));
    ReferenceForm r;
    r.Units = icu::UnicodeString::fromUTF8(utf8);
    for (int32_t i = 0; i < r.Units.length();) {
        UChar32 c = r.Units.char32At(i);
        const int32_t next = r.Units.moveIndex32(i, 1);
        const int8_t type = u_charType(c);
        const bool drop = c == '&' || u_hasBinaryProperty(c, UCHAR_WHITE_SPACE) ||
                          type == U_CONTROL_CHAR || type == U_FORMAT_CHAR ||
                          u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT) ||
                          (c >= 0xFE00 && c <= 0xFE0F) || c == 0x20E3;
        if (!drop) {
            if (u_getIntPropertyValue(c, UCHAR_EAST_ASIAN_WIDTH) == U_EA_FULLWIDTH) {
                const icu::UnicodeString folded = nfkc->normalize(icu::UnicodeString(c), status);
                if (folded.length() == 1 && folded[0] < 0x80) {
                    c = folded[0];
                }
            }
            if (c < 0x10000) {
                const UChar32 lower = u_tolower(c);
                c = lower < 0x10000 ? lower : c;
            }
            for (int32_t k = i; k < next; ++k) {
                r.Form.push_back(c < 0x10000 ? static_cast<char16_t>(c) : r.Units[k]);
                r.From.push_back(k);
            }
        }
        i = next;
    }
    return r;
}

// The list format read from its description: split at commas, drop what follows the last,
// put each entry in matching form, cut to 21 units (never half a pair), drop empty entries.
std::vector<std::u16string> ReferenceWords(const std::string& list, size_t maxLength) {
    std::set<std::u16string> words;
    size_t begin = 0;
    for (size_t comma = list.find(','); comma != std::string::npos;
         begin = comma + 1, comma = list.find(',', begin)) {
        std::u16string w = Reference(list.substr(begin, comma - begin)).Form;
        if (w.size() > maxLength) {
            w.resize(maxLength);
            if (U16_IS_LEAD(w.back())) {
                w.pop_back();
            }
        }
        if (!w.empty()) {
            words.insert(w);
        }
    }
    return {words.begin(), words.end()};
}

bool StartsAt(const std::u16string& s, size_t at, const std::u16string& w) {
    return s.compare(at, w.size(), w) == 0;
}

// Detection and masking by brute force: at each position the shortest listed word whose match
// does not lie wholly inside an occurrence of an allowed word is masked, whole characters, and
// the scan goes on after it. Returns the masked text; `sensitive` says whether anything counted.
std::string ReferenceMask(const std::string& text, const std::vector<std::u16string>& words,
                          const std::vector<std::u16string>& allowed, bool& sensitive) {
    const ReferenceForm r = Reference(text);
    const std::u16string& s = r.Form;
    sensitive = s.empty();
    if (sensitive) {
        return text;
    }
    std::vector<size_t> cover(s.size(), 0);
    for (const auto& w : allowed) {
        for (size_t c = s.find(w); c != std::u16string::npos; c = s.find(w, c + 1)) {
            for (size_t a = c; a < s.size(); ++a) {
                cover[a] = std::max(cover[a], c + w.size());
            }
        }
    }
    icu::UnicodeString units = r.Units;
    for (size_t a = 0; a < s.size();) {
        size_t best = 0;
        for (const auto& w : words) {
            if (StartsAt(s, a, w) && a + w.size() > cover[a] && (best == 0 || w.size() < best)) {
                best = w.size();
            }
        }
        if (best == 0) {
            ++a;
            continue;
        }
        sensitive = true;
        for (size_t k = a; k < a + best; ++k) {
            const int32_t at = r.From[k];
            const int32_t start = units.getChar32Start(at);
            const int32_t limit = units.moveIndex32(start, 1);
            for (int32_t m = start; m < limit; ++m) {
                units.setCharAt(m, u'*');
            }
        }
        a += best;
    }
    if (!sensitive) {
        return text;
    }
    std::string out;
    units.toUTF8String(out);
    return out;
}

std::string ToUtf8(const std::u16string& units) {
    std::string out;
    icu::UnicodeString(units.data(), static_cast<int32_t>(units.size())).toUTF8String(out);
    return out;
}

TEST(WordFilter, DetectionAndMaskingAgreeWithAReferenceOnTheShippedLists) {
    const auto list = engine::Resources::LoadText("DirtyWords");
    const auto allowedList = engine::Resources::LoadText("AllowedWords");
    ASSERT_TRUE(list.has_value());
    ASSERT_TRUE(allowedList.has_value());
    const auto words = ReferenceWords(*list, WordFilter::MaxWordLength);
    const auto allowed = ReferenceWords(*allowedList, SIZE_MAX);
    ASSERT_GE(words.size(), 300u);
    ASSERT_GE(allowed.size(), 10u);
    auto filter = WordFilter::Create(*list, *allowedList);
    EXPECT_EQ(filter->WordCount(), words.size());
    EXPECT_EQ(filter->AllowedWordCount(), allowed.size());

    // Texts are glued from pieces of listed and allowed words (so partial, overlapping and
    // excused matches are common) with the variants a player would try: capitals, full-width
    // letters, spaces of several kinds, ampersands, invisible characters, emoji, ordinary text.
    std::mt19937 rng(20261222);
    const std::u16string filler = u"aeioxyz \u5F20\u4F1F&ABC\uFF21\u3000\u00A0";
    const std::u16string invisible = u"\u200B\u200C\u200D\u00AD\u202E\u2066\uFE0F\u20E3\uFEFF";
    int sensitive = 0;
    int masked = 0;
    for (int n = 0; n < 6000; ++n) {
        std::u16string text;
        const int pieces = std::uniform_int_distribution<int>(1, 4)(rng);
        for (int p = 0; p < pieces; ++p) {
            const unsigned kind = rng() % 8;
            if (kind < 2) {
                text.push_back(filler[rng() % filler.size()]);
                continue;
            }
            if (kind == 2) {
                text += u"\xD83D\xDE00";
                continue;
            }
            const auto& pool = kind == 3 ? allowed : words;
            const auto& w = pool[rng() % pool.size()];
            const size_t from = rng() % 3 == 0 ? rng() % w.size() : 0;
            const size_t len = rng() % 2 == 0 ? w.size() - from : 1 + rng() % (w.size() - from);
            for (char16_t u : w.substr(from, len)) {
                const bool ascii = u >= u'a' && u <= u'z';
                const unsigned variant = rng() % 12;
                if (ascii && variant == 0) {
                    u = static_cast<char16_t>(u - 32);  // capital
                } else if (ascii && variant == 1) {
                    u = static_cast<char16_t>(u + 0xFEE0);  // full width
                } else if (ascii && variant == 2) {
                    u = static_cast<char16_t>(u - 32 + 0xFEE0);  // full-width capital
                } else if (variant == 3) {
                    text.push_back(invisible[rng() % invisible.size()]);
                } else if (variant == 4) {
                    text.push_back(rng() % 2 ? u' ' : u'&');
                }
                text.push_back(u);
            }
        }
        const std::string utf8 = ToUtf8(text);
        bool expected = false;
        const std::string expectedMask = ReferenceMask(utf8, words, allowed, expected);
        ASSERT_EQ(filter->HasSensitiveWords(utf8), expected) << utf8;
        ASSERT_EQ(filter->FilterSensitiveWords(utf8), expectedMask) << utf8;
        sensitive += expected ? 1 : 0;
        masked += expectedMask != utf8 ? 1 : 0;
    }
    // Both outcomes must be well represented for the comparison to mean anything.
    EXPECT_GT(sensitive, 1000);
    EXPECT_LT(sensitive, 5000);
    EXPECT_GT(masked, 1000);
}

}  // namespace
}  // namespace game
