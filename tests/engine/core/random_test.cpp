// Random: both float ends reachable, int upper end never drawn, a seed replays.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <set>

#include "engine/core/Random.h"

namespace {

TEST(Random, IntRangeExcludesUpperEnd) {
    engine::Random r(7);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const int v = r.Range(3, 7);
        ASSERT_GE(v, 3);
        ASSERT_LT(v, 7);
        seen.insert(v);
    }
    EXPECT_EQ(seen, (std::set<int>{3, 4, 5, 6}));
    EXPECT_EQ(r.Range(5, 5), 5);
    EXPECT_EQ(r.Range(9, 2), 9);                 // a >= b answers a
    const int wide = r.Range(INT_MIN, INT_MAX);  // span does not overflow
    EXPECT_LT(wide, INT_MAX);
}

TEST(Random, FloatRangeIncludesBothEnds) {
    struct Case {
        float a, b;
        std::uint64_t draw;
        float expected;
    };
    const Case cases[] = {
        {-1.0f, 2.0f, 0, -1.0f},          // lowest draw: a
        {-1.0f, 2.0f, UINT64_MAX, 2.0f},  // highest draw: b, exactly
        {0.1f, 0.7f, UINT64_MAX, 0.7f},   // b even where a + (b - a) * 1 would round off
        {5.0f, 1.0f, 0, 1.0f},            // reversed bounds draw in [b, a]
        {5.0f, 1.0f, UINT64_MAX, 5.0f},  {3.0f, 3.0f, 12345, 3.0f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(engine::Random::RangeFromDraw(c.a, c.b, c.draw), c.expected)
            << c.a << ".." << c.b << " draw " << c.draw;
    }
    engine::Random r(11);
    for (int i = 0; i < 100000; ++i) {
        const float v = r.Range(-1.0f, 2.0f);
        ASSERT_GE(v, -1.0f);
        ASSERT_LE(v, 2.0f);
    }
}

TEST(Random, SameSeedSameSequence) {
    engine::Random a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        const float x = a.Range(0.0f, 1.0f);
        EXPECT_EQ(x, b.Range(0.0f, 1.0f));
        differs |= x != c.Range(0.0f, 1.0f);
    }
    EXPECT_TRUE(differs);
}

}  // namespace
