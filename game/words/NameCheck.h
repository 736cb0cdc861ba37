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
    // private-use and unassigned code points, the dingbats U+2702..U+27B0, and every character
    // that never shows (StringHelper::IsInvisible: controls, format characters, variation
    // selectors, the keycap), so that neither a listed word nor a whole name can hide in them.
    static std::u16string FilterEmoji(std::u16string_view str);

    // Whether nothing of the cleaned name is left to match: it is empty or made only of
    // spaces, ampersands and invisible characters. Such a name counts as empty.
    static bool IsBlank(std::u16string_view cleaned);

    // Longest prefix of whole code points whose cost fits `length`: a basic Latin unit costs
    // 1, any other unit 2 (a character beyond the basic plane, two units, 4).
    static std::u16string RestrictInputContentLength(std::u16string_view value, int length);

    struct Result {
        std::string Input;
        std::string Cleaned;  // after FilterEmoji and RestrictInputContentLength, UTF-8
        bool Accepted = false;
        // "ok", "empty" (nothing but blanks left after cleaning), "sensitive", or "unvetted"
        // (accepted because no word list is loaded).
        std::string Reason;
    };

    // The whole name-screen check against `SensitiveWordsDetectSys::Instance()`: the one
    // entry point for the name screen and `valdrix --check-name`.
    static Result Check(std::string_view input, int maxLength = DefaultMaxLength);
};

}  // namespace game
