// Text helpers for matching names: UTF-8 <-> UTF-16 conversion and the lower-case-and-remove
// normalisation the word filter matches on. Counting is in UTF-16 code units throughout.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace game {

class StringHelper {
public:
    // Decodes UTF-8; every ill-formed sequence (maximal subpart) becomes one U+FFFD.
    static std::u16string Utf8ToUtf16(std::string_view utf8);
    // Encodes UTF-16; a lone surrogate becomes U+FFFD.
    static std::string Utf16ToUtf8(std::u16string_view utf16);

    // Simple, locale-free lower-case mapping of one code unit (surrogates map to themselves).
    static char16_t ToLower(char16_t unit);

    // Drops every unit found in `removeChars`, lower-cases the rest. When `positions` is given
    // it receives, for each unit of the result, the index of the source unit it came from.
    static std::u16string ToLowerAndRemove(std::u16string_view src, std::u16string_view removeChars,
                                           std::vector<uint32_t>* positions = nullptr);

    static bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
    static bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }
};

}  // namespace game
