// The cleaning and vetting a player name goes through before it is stored: emoji and unusual
// characters removed, cut to the allowed width, then checked against the sensitive-word list.
#pragma once

#include <string>
#include <string_view>

namespace game {

class NameCheck {
public:
    static constexpr int DefaultMaxLength = 10;

    // Removes surrogate code units (every character beyond the BMP, emoji included),
    // private-use and unassigned code points, and the dingbats U+2702..U+27B0.
    static std::u16string FilterEmoji(std::u16string_view str);

    // Longest prefix whose cost fits `length`: a basic Latin unit costs 1, any other 2.
    static std::u16string RestrictInputContentLength(std::u16string_view value, int length);

    struct Result {
        std::string Input;
        std::string Cleaned;  // after FilterEmoji and RestrictInputContentLength, UTF-8
        bool Accepted = false;
        // "ok", "empty" (nothing left after cleaning), "sensitive", or "unvetted" (accepted
        // because no word list is loaded).
        std::string Reason;
    };

    // The whole name-screen check against `SensitiveWordsDetectSys::Instance()`.
    static Result Check(std::string_view input, int maxLength = DefaultMaxLength);
};

}  // namespace game
