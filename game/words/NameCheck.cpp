// Name cleaning on UTF-16 units, with ICU's character categories for unassigned code points.
#include "game/words/NameCheck.h"

#include <unicode/uchar.h>

#include "game/words/SensitiveWordsDetectSys.h"
#include "game/words/StringHelper.h"
#include "game/words/WordFilter.h"

namespace game {

// Turns typed UTF-8 into a storable name and a verdict on it. Check decodes, filters, cuts to
// width, then tests for blankness and listed words. Filtering precedes the cut so that dropped
// characters use up none of the width, and the verdict concerns only the text that is kept.
std::u16string NameCheck::FilterEmoji(std::u16string_view str) {
    std::u16string out;
    out.reserve(str.size());
    for (char16_t u : str) {
        if (StringHelper::IsHighSurrogate(u) || StringHelper::IsLowSurrogate(u)) {
            continue;
        }
        // With surrogates gone, each unit is a whole code point, as u_charType expects.
        const auto type = u_charType(u);
        if (type == U_PRIVATE_USE_CHAR || type == U_UNASSIGNED) {
            continue;
        }
        if ((u >= 0x2702 && u <= 0x27B0) || StringHelper::IsInvisible(u)) {
            continue;
        }
        out.push_back(u);
    }
    return out;
}

std::u16string NameCheck::RestrictInputContentLength(std::u16string_view value, int length) {
    // Whole code points only: a pair of surrogates is kept or dropped together (each unit
    // costing 2, as text widths count them), so a cut never leaves half a character.
    int total = 0;
    size_t kept = 0;
    while (kept < value.size()) {
        const bool pair = StringHelper::IsHighSurrogate(value[kept]) && kept + 1 < value.size() &&
                          StringHelper::IsLowSurrogate(value[kept + 1]);
        const size_t units = pair ? 2 : 1;
        const int cost = value[kept] < 0x80 ? 1 : 2 * static_cast<int>(units);
        // Stops instead of skipping, so the result stays a prefix: at length 10 with 9 used, a
        // unit costing 2 ends the name at 9, even if a Latin letter follows.
        if (total + cost > length) {
            break;
        }
        total += cost;
        kept += units;
    }
    return std::u16string(value.substr(0, kept));
}

bool NameCheck::IsBlank(std::u16string_view cleaned) {
    return StringHelper::ToLowerAndRemove(cleaned, WordFilter::RemoveChars).empty();
}

NameCheck::Result NameCheck::Check(std::string_view input, int maxLength) {
    Result result;
    result.Input = std::string(input);
    const std::u16string cleaned =
        RestrictInputContentLength(FilterEmoji(StringHelper::Utf8ToUtf16(input)), maxLength);
    result.Cleaned = StringHelper::Utf16ToUtf8(cleaned);
    // Must precede the word checks: without a filter a blank name would be accepted, and with one
    // it would be reported as "sensitive".
    if (IsBlank(cleaned)) {
        result.Reason = "empty";
        return result;
    }
    const auto& sys = SensitiveWordsDetectSys::Instance();
    // IsContainedSensitiveWords also answers false without a filter, which would otherwise read as
    // "ok".
    if (!sys.Filter()) {
        result.Accepted = true;
        result.Reason = "unvetted";
        return result;
    }
    if (sys.IsContainedSensitiveWords(result.Cleaned)) {
        result.Reason = "sensitive";
        return result;
    }
    result.Accepted = true;
    result.Reason = "ok";
    return result;
}

}  // namespace game
