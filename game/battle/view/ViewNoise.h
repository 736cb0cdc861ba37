// Repeatable noise for what only shows (tints, jitter, sway phases, particle paths): a hash of
// small integers, never the game's random stream, so drawing draws no game random numbers.
#pragma once

#include <cstdint>

namespace game {

inline std::uint32_t Mix32(std::uint32_t h) {
    h ^= h >> 16;
    h *= 0x7feb352dU;
    h ^= h >> 15;
    h *= 0x846ca68bU;
    h ^= h >> 16;
    return h;
}

inline std::uint32_t Hash32(std::uint32_t a, std::uint32_t b = 0, std::uint32_t c = 0) {
    return Mix32(a * 0x9e3779b9U ^ Mix32(b + 0x7f4a7c15U) ^ Mix32(c * 0x85ebca6bU + 1U));
}

// Uniform in [0, 1).
inline float Unit01(std::uint32_t h) {
    return static_cast<float>(Mix32(h) & 0xffffffU) / 16777216.0f;
}

}  // namespace game
