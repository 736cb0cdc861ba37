// Text helpers for names: the one UTF-8 decoder of the game (ICU's), UTF-16 encoding, and the
// normalisation the word filter matches in. Counting is in UTF-16 code units throughout.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace game {

class StringHelper {
public:
    // ICU's decoding: every ill-formed sequence (maximal subpart) becomes one U+FFFD.
    static std::u16string Utf8ToUtf16(std::string_view utf8);
    // ICU's encoding; a lone surrogate becomes U+FFFD.
    static std::string Utf16ToUtf8(std::u16string_view utf16);

    // Simple, locale-free lower-case mapping of one code unit (surrogates map to themselves).
    static char16_t ToLower(char16_t unit);

    // Characters that never show in a name: controls (Cc), format characters (Cf: zero-width
    // spaces and joiners, the soft hyphen, bidirectional controls), the other default-ignorable
    // code points (fillers that render blank), variation selectors and the keycap U+20E3.
    static bool IsInvisible(char32_t cp);
    // Any Unicode space (White_Space): a name made of these alone is blank.
    static bool IsSpace(char32_t cp);

    // The form texts and list entries are matched in: drops every unit found in `removeChars`,
    // every space and every invisible character, folds full-width forms (U+FF01..U+FF5E) to
    // their ASCII twins and lower-cases the rest. When `positions` is given it receives, for
    // each unit of the result, the index of the source unit it came from.
    static std::u16string ToLowerAndRemove(std::u16string_view src, std::u16string_view removeChars,
                                           std::vector<uint32_t>* positions = nullptr);

    static bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
    static bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }
};

}  // namespace game
