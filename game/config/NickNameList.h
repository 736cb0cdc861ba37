// The robot nickname list "Cfgs/NickNames": UTF-8 text, one nickname per line.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game {

inline constexpr std::string_view NickNamesPath = "Cfgs/NickNames";

// Splits at every CR and every LF and drops empty pieces; spaces stay part of a name.
std::vector<std::string> SplitNickNames(std::string_view text);

// The nicknames in file order, or none (logged) when the list is missing.
std::optional<std::vector<std::string>> LoadNickNames();

}  // namespace game
