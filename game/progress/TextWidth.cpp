// Text width counting over UTF-8, decoded as the word filter decodes it.
#include "game/progress/TextWidth.h"

#include <climits>

#include "game/words/StringHelper.h"

namespace game {

namespace {

// Both padding functions measure the text with GetStrLength and share the count from PadCount,
// which halves the free cells and rounds down. For width 5 and maxLength 10 it gives 2, so
// StrInterpose returns 9 cells, one short of the maximum. A text that already fills maxLength gets
// 0, so the count is not negative.
int32_t PadCount(int32_t width, int32_t maxLength) {
    if (width >= maxLength) {
        return 0;
    }
    return static_cast<int32_t>((static_cast<int64_t>(maxLength) - width) / 2);
}

}  // namespace

int32_t GetStrLength(std::string_view str) {
    int64_t width = 0;
    for (const char16_t unit : StringHelper::Utf8ToUtf16(str)) {
        width += unit < 0x80 ? 1 : 2;
    }
    // Clamped because a wrapped, negative width would look like free room to PadCount.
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
