// UTF conversion through ICU and the matching normalisation. The lower-case table is built once
// from ICU's simple case mapping so the result never depends on the process locale.
#include "game/words/StringHelper.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <array>
#include <climits>
#include <memory>

namespace game {

namespace {

constexpr UChar32 kReplacement = 0xFFFD;
// ICU converts at most INT32_MAX units at once; longer texts go in pieces of this many bytes.
constexpr size_t kPieceBytes = size_t{1} << 30;

bool IsContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Where a piece of at most kPieceBytes may end without splitting an ill-formed or valid
// sequence: before a byte that is not a continuation byte, or after four continuation bytes in
// a row (no sequence, whole or cut, reaches over those).
size_t PieceEnd(std::string_view utf8, size_t begin) {
    if (utf8.size() - begin <= kPieceBytes) {
        return utf8.size();
    }
    const size_t end = begin + kPieceBytes;
    for (size_t k = 0; k < 4; ++k) {
        if (!IsContinuationByte(utf8[end - k])) {
            return end - k;
        }
    }
    return end;
}

const std::array<char16_t, 0x10000>& LowerTable() {
    static const std::unique_ptr<std::array<char16_t, 0x10000>> table = [] {
        auto t = std::make_unique<std::array<char16_t, 0x10000>>();
        for (uint32_t u = 0; u < 0x10000; ++u) {
            UChar32 lower = static_cast<UChar32>(u);
            if (u < 0xD800 || u > 0xDFFF) {
                lower = u_tolower(static_cast<UChar32>(u));
            }
            // A mapping that would leave the BMP would change the unit count; keep the unit.
            (*t)[u] = lower < 0x10000 ? static_cast<char16_t>(lower) : static_cast<char16_t>(u);
        }
        return t;
    }();
    return *table;
}

}  // namespace

std::u16string StringHelper::Utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    for (size_t begin = 0; begin < utf8.size();) {
        const size_t end = PieceEnd(utf8, begin);
        const auto bytes = static_cast<int32_t>(end - begin);
        const char* source = utf8.data() + begin;
        // A UTF-8 text never needs more UTF-16 units than it has bytes.
        const size_t at = out.size();
        out.resize(at + static_cast<size_t>(bytes));
        int32_t written = 0;
        UErrorCode status = U_ZERO_ERROR;
        u_strFromUTF8WithSub(reinterpret_cast<UChar*>(out.data() + at), bytes, &written, source,
                             bytes, kReplacement, nullptr, &status);
        if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING) {
            written = 0;  // cannot happen with a substitute and room enough; keep nothing
        }
        out.resize(at + static_cast<size_t>(written));
        begin = end;
    }
    return out;
}

std::string StringHelper::Utf16ToUtf8(std::u16string_view utf16) {
    std::string out;
    for (size_t begin = 0; begin < utf16.size();) {
        size_t end = std::min(utf16.size(), begin + kPieceBytes / 4);
        // A surrogate pair stays in one piece.
        if (end < utf16.size() && IsLowSurrogate(utf16[end]) && IsHighSurrogate(utf16[end - 1])) {
            --end;
        }
        const auto units = static_cast<int32_t>(end - begin);
        const size_t at = out.size();
        out.resize(at + 3 * static_cast<size_t>(units));
        int32_t written = 0;
        UErrorCode status = U_ZERO_ERROR;
        u_strToUTF8WithSub(out.data() + at, static_cast<int32_t>(3 * units), &written,
                           reinterpret_cast<const UChar*>(utf16.data() + begin), units,
                           kReplacement, nullptr, &status);
        if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING) {
            written = 0;
        }
        out.resize(at + static_cast<size_t>(written));
        begin = end;
    }
    return out;
}

char16_t StringHelper::ToLower(char16_t unit) {
    if (unit < 0x80) {
        return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit + 32) : unit;
    }
    return LowerTable()[unit];
}

bool StringHelper::IsInvisible(char32_t cp) {
    const auto c = static_cast<UChar32>(cp);
    if ((cp >= 0xFE00 && cp <= 0xFE0F) || cp == 0x20E3) {
        return true;
    }
    const auto type = u_charType(c);
    return type == U_CONTROL_CHAR || type == U_FORMAT_CHAR ||
           u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
}

bool StringHelper::IsSpace(char32_t cp) {
    return u_isUWhiteSpace(static_cast<UChar32>(cp));
}

std::u16string StringHelper::ToLowerAndRemove(std::u16string_view src,
                                              std::u16string_view removeChars,
                                              std::vector<uint32_t>* positions) {
    std::u16string out;
    out.reserve(src.size());
    if (positions) {
        positions->clear();
        positions->reserve(src.size());
    }
    for (size_t i = 0; i < src.size();) {
        const size_t at = i;
        char32_t cp = src[i++];
        if (IsHighSurrogate(static_cast<char16_t>(cp)) && i < src.size() &&
            IsLowSurrogate(src[i])) {
            cp = U16_GET_SUPPLEMENTARY(cp, src[i]);
            ++i;
        }
        if ((cp < 0x10000 && removeChars.find(static_cast<char16_t>(cp)) != removeChars.npos) ||
            IsSpace(cp) || IsInvisible(cp)) {
            continue;
        }
        if (cp >= 0xFF01 && cp <= 0xFF5E) {
            cp -= 0xFEE0;  // full-width form of an ASCII character
        }
        for (size_t k = at; k < i; ++k) {
            out.push_back(cp < 0x10000 ? ToLower(static_cast<char16_t>(cp)) : src[k]);
            if (positions) {
                positions->push_back(static_cast<uint32_t>(k));
            }
        }
    }
    return out;
}

}  // namespace game
