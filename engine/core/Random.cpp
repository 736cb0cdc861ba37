// Explicit draws on mt19937_64 so a seed replays identically on every standard library.
#include "engine/core/Random.h"

#include <algorithm>

#include "engine/core/Engine.h"

namespace engine {

// Turns raw 64-bit draws into floats and integers by fixed arithmetic. Each float call consumes
// one draw, even when both bounds are equal, while an integer range with a >= b consumes none, so
// a replay depends on making the same calls in the same order.
Random& Random::Global() {
    if (Engine* e = Engine::Current()) {
        return e->Rng();
    }
    static Random fallback(0);
    return fallback;
}

float Random::Value() {
    return RangeFromDraw(0.0f, 1.0f, _gen());
}

float Random::Range(float a, float b) {
    return RangeFromDraw(a, b, _gen());
}

float Random::RangeFromDraw(float a, float b, std::uint64_t draw) {
    if (a == b) {
        return a;
    }
    const float lo = std::min(a, b);
    const float hi = std::max(a, b);
    constexpr std::uint64_t steps = (std::uint64_t{1} << 24) - 1;
    const std::uint64_t bits = draw >> 40;
    // Returning hi directly keeps the top end exact, free of interpolation rounding.
    if (bits == steps) {
        return hi;
    }
    const double u = static_cast<double>(bits) / static_cast<double>(steps);
    const double v = static_cast<double>(lo) + (static_cast<double>(hi) - lo) * u;
    return std::clamp(static_cast<float>(v), lo, hi);
}

int Random::Range(int a, int b) {
    if (a >= b) {
        return a;
    }
    // Widened first, as b - a can overflow int.
    const std::uint64_t span =
        static_cast<std::uint64_t>(static_cast<std::int64_t>(b) - static_cast<std::int64_t>(a));
    // Rejection keeps every value equally likely (no modulo bias).
    const std::uint64_t limit = UINT64_MAX - (UINT64_MAX % span);
    std::uint64_t r = _gen();
    // With span 10, UINT64_MAX % 10 is 5, so limit ends in 610 and the six draws from there up are
    // redrawn.
    while (r >= limit) {
        r = _gen();
    }
    return static_cast<int>(static_cast<std::int64_t>(a) + static_cast<std::int64_t>(r % span));
}

}  // namespace engine
