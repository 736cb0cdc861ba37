// How a skin or map is obtained; the values are stored in authored tables by name or number.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace game {

enum class SkinUnlockType : int32_t { None = 0, Forever = 1, Temp = 2 };
enum class MapUnlockType : int32_t { None = 0, Forever = 1, Temp = 2 };

// Authored spellings of both unlock kinds, for reading tables.
inline const std::vector<std::pair<std::string_view, int32_t>>& UnlockTypeNames() {
    static const std::vector<std::pair<std::string_view, int32_t>> names = {
        {"None", 0}, {"Forever", 1}, {"Temp", 2}};
    return names;
}

}  // namespace game
