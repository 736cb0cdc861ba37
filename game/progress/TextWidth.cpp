// Text width counting over UTF-8.
#include "game/progress/TextWidth.h"

namespace game {

namespace {

// Length of the UTF-8 sequence starting at `i` and the UTF-16 units it stands for; 0 units
// when the bytes there are not a valid sequence.
struct Sequence {
    size_t Bytes;
    int Units;
};

Sequence ReadSequence(std::string_view s, size_t i) {
    const auto lead = static_cast<unsigned char>(s[i]);
    size_t length = 0;
    uint32_t cp = 0;
    if (lead < 0x80) {
        return {1, 1};
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2;
        cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        cp = lead & 0x07;
    } else {
        return {1, 0};
    }
    if (i + length > s.size()) {
        return {1, 0};
    }
    for (size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(s[i + k]);
        if ((next & 0xC0) != 0x80) {
            return {1, 0};
        }
        cp = (cp << 6) | (next & 0x3F);
    }
    static constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kSmallest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        return {1, 0};  // overlong forms and encoded surrogates are not valid UTF-8
    }
    return {length, cp > 0xFFFF ? 2 : 1};
}

int32_t PadCount(int32_t width, int32_t maxLength) {
    if (width >= maxLength) {
        return 0;
    }
    return static_cast<int32_t>((static_cast<int64_t>(maxLength) - width) / 2);
}

}  // namespace

int32_t GetStrLength(std::string_view str) {
    int64_t width = 0;
    for (size_t i = 0; i < str.size();) {
        const Sequence seq = ReadSequence(str, i);
        if (seq.Units == 0) {
            width += 2;  // decoders turn a stray byte into U+FFFD, a two-cell character
        } else if (seq.Bytes == 1) {
            width += 1;
        } else {
            width += 2 * seq.Units;
        }
        i += seq.Bytes;
    }
    return width > INT32_MAX ? INT32_MAX : static_cast<int32_t>(width);
}

std::string StrInterpose(std::string_view source, int32_t maxLength) {
    const int32_t n = PadCount(GetStrLength(source), maxLength);
    std::string pad(static_cast<size_t>(n), ' ');
    return pad + std::string(source) + pad;
}

std::string StrLeftpose(std::string_view source, int32_t maxLength) {
    const int32_t n = PadCount(GetStrLength(source), maxLength);
    std::string result(source);
    for (int32_t k = 0; k < 2 * n; ++k) {
        result += "\xEE\x9F\x89";  // U+E7C9
    }
    return result;
}

}  // namespace game
