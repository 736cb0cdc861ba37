// UTF-8 text as the interface kit edits it: strings cleaned of invalid bytes and control
// characters, and code point offsets turned into byte offsets, so a caret never splits a
// character.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine::ui {

// Keeps every valid code point of `text` and drops invalid bytes, unpaired surrogates and
// control characters (line breaks and tabs included, as fields are single-line).
std::string CleanUtf8Line(std::string_view text);
// Number of code points of a valid UTF-8 string.
std::size_t CodePointCount(std::string_view utf8);
// Byte offset of code point `index` (the string's size at or past its end).
std::size_t ByteOffsetOfCodePoint(std::string_view utf8, std::size_t index);
// The first `count` code points of a valid UTF-8 string.
std::string_view FirstCodePoints(std::string_view utf8, std::size_t count);

}  // namespace engine::ui
