// UTF-8 cleaning and code point offsets on ICU's decoding macros.
#include "engine/ui/Utf8.h"

#include <unicode/utf8.h>

#include <cstdint>

namespace engine::ui {

// Reduces text to one clean line and maps code point positions to byte positions. Cleaning decodes
// every sequence, while the other functions only look for lead bytes, so they count correctly only
// on valid UTF-8. The prefix function returns a view into its argument, which must outlive it.
std::string CleanUtf8Line(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    std::int32_t i = 0;
    while (i < length) {
        const std::int32_t start = i;
        UChar32 c = 0;
        U8_NEXT(s, i, length, c);
        // U8_NEXT answers a negative value for ill-formed bytes (overlong forms and surrogates
        // included) and moves past them.
        if (c < 0x20 || (c >= 0x7F && c < 0xA0)) {
            // Negative results are below 0x20 too, so the one test drops ill-formed bytes together
            // with both control ranges.
            continue;
        }
        out.append(
            text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
    }
    return out;
}

std::size_t CodePointCount(std::string_view utf8) {
    std::size_t count = 0;
    for (char ch : utf8) {
        if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) {
            ++count;
        }
    }
    return count;
}

std::size_t ByteOffsetOfCodePoint(std::string_view utf8, std::size_t index) {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80) {
            // In "aéb" (61 C3 A9 62), index 2 skips the continuation byte A9 and answers byte 3.
            if (seen == index) {
                return i;
            }
            ++seen;
        }
    }
    return utf8.size();
}

std::string_view FirstCodePoints(std::string_view utf8, std::size_t count) {
    return utf8.substr(0, ByteOffsetOfCodePoint(utf8, count));
}

}  // namespace engine::ui
