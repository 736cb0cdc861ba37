// Display width of player-facing texts (names in the ranking): a basic Latin character is
// one cell, anything else two, the way the name rules count them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace game {

// Width of UTF-8 `str`: each UTF-16 unit counts the bytes of its UTF-8 form, at most 2, so
// ASCII counts 1, other characters of the basic plane 2, characters beyond it (two units) 4.
// The text is decoded with the game's one UTF-8 decoder (StringHelper): each ill-formed sequence
// is one replacement character U+FFFD, which counts 2.
int32_t GetStrLength(std::string_view str);
// Centres `source` in `maxLength` cells: n = (maxLength - width) / 2 spaces on each side,
// when the width is below maxLength; otherwise `source` unchanged.
std::string StrInterpose(std::string_view source, int32_t maxLength);
// The same n, as two runs of n U+E7C9 fill characters after `source` and nothing before.
std::string StrLeftpose(std::string_view source, int32_t maxLength);

}  // namespace game
