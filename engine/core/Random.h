// The game's one seedable random source. Draw rules are written out, not left to std
// distributions: floats in [a, b] include both ends, ints in [a, b) exclude b.
#pragma once

#include <cstdint>
#include <random>

namespace engine {

class Random {
public:
    explicit Random(std::uint64_t seed = 0) : _gen(seed), _seed(seed) {}

    // The generator of the current engine (a process-wide one when no engine exists).
    static Random& Global();

    void Seed(std::uint64_t seed) {
        _gen.seed(seed);
        _seed = seed;
    }
    std::uint64_t CurrentSeed() const { return _seed; }

    // Uniform in [a, b], both ends reachable; a > b draws in [b, a]; a == b answers a.
    float Range(float a, float b);
    // Uniform integer in [a, b); a >= b answers a.
    int Range(int a, int b);
    // Uniform in [0, 1] inclusive.
    float Value();
    std::uint64_t NextU64() { return _gen(); }

    // The float draw rule on one raw 64-bit draw: its top 24 bits over 2^24 - 1, so the
    // all-zero draw gives a and the all-one draw gives b exactly.
    static float RangeFromDraw(float a, float b, std::uint64_t draw);

private:
    std::mt19937_64 _gen;
    std::uint64_t _seed;
};

}  // namespace engine
