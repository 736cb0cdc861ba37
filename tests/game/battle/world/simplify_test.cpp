/*
 * Checks how a block's outline is thinned and which of its edges are handed on as wall chains.
 * Each test passes an integer polygon to Execute, which returns the thinned outline and fills a
 * list of chains in float units, at 100000 integer units to one. Edges lying along the block's
 * sides belong to no chain, so the lower and upper corner must be set before the call. The last
 * test covers the segment intersection test by itself.
 */
#include <gtest/gtest.h>

#include "game/battle/world/Simplify.h"

namespace {

using game::EdgeChain;
using game::IntPoint;
using game::Polygon;
using game::Simplify;

// An interior block [0, 1] × [0, 1] in integer units (100000 per unit).
Simplify InteriorBlock(int64_t epsilon) {
    // The tests pass a tolerance of 0 or 1000, the latter being 1 % of the block's side.
    Simplify s;
    s.Epsilon = epsilon;
    s.CurrentLowerPoint = IntPoint(0, 0);
    s.CurrentUpperPoint = IntPoint(100000, 100000);
    return s;
}

TEST(Simplify, ZeroToleranceKeepsEveryPointAndSidesGetNoChains) {
    const Simplify s = InteriorBlock(0);
    // Intact square with a collinear point on its lower side.
    const Polygon square{{0, 100000}, {0, 0}, {50000, 0}, {100000, 0}, {100000, 100000}};
    std::vector<EdgeChain> chains;
    EXPECT_EQ(s.Execute(square, chains), square);
    EXPECT_TRUE(chains.empty());
}

TEST(Simplify, OutlineOffTheSidesIsOneClosedChain) {
    const Simplify s = InteriorBlock(0);
    const Polygon inner{{20000, 20000}, {80000, 20000}, {80000, 80000}, {20000, 80000}};
    std::vector<EdgeChain> chains;
    // With zero tolerance all four corners survive. The chain has five points because a closed
    // chain repeats its first point at the end.
    ASSERT_EQ(s.Execute(inner, chains).size(), 4u);
    ASSERT_EQ(chains.size(), 1u);
    ASSERT_EQ(chains[0].size(), 5u);
    EXPECT_EQ(chains[0].front(), chains[0].back());
}

TEST(Simplify, CarvedCornerSplitsIntoChainsBetweenSideEdges) {
    const Simplify s = InteriorBlock(0);
    // Block with its upper-right corner cut by a diagonal: one carved edge gets a wall.
    const Polygon cut{{0, 100000}, {0, 0}, {100000, 0}, {100000, 50000}, {50000, 100000}};
    std::vector<EdgeChain> chains;
    s.Execute(cut, chains);
    // Both ends of the diagonal lie on sides, yet the edge itself runs along neither, so it forms
    // an open chain of two points. Integer (100000, 50000) comes out as (1.0, 0.5).
    ASSERT_EQ(chains.size(), 1u);
    ASSERT_EQ(chains[0].size(), 2u);
    EXPECT_FLOAT_EQ(chains[0][0].x, 1.0f);
    EXPECT_FLOAT_EQ(chains[0][0].y, 0.5f);
    EXPECT_FLOAT_EQ(chains[0][1].x, 0.5f);
    EXPECT_FLOAT_EQ(chains[0][1].y, 1.0f);
}

TEST(Simplify, ToleranceRemovesInteriorPointsButNeverSidePoints) {
    struct Case {
        const char* name;
        Polygon in;
        Polygon want;
    };
    // In the first case the chord from (100000, 40000) to (10000, 100000) passes through (70000,
    // 60000) and 200 units below (40000, 80200), so both points go. In the third case (50000,
    // 99500) is only 500 units from the upper side and is kept like a point on it.
    const Case cases[] = {
        {"near-collinear interior point goes",
         {{0, 100000},
          {0, 0},
          {100000, 0},
          {100000, 40000},
          {70000, 60000},
          {40000, 80200},
          {10000, 100000}},
         {{0, 100000}, {0, 0}, {100000, 0}, {100000, 40000}, {10000, 100000}}},
        {"collinear point on a side stays",
         {{0, 100000}, {0, 50000}, {0, 0}, {100000, 0}, {100000, 100000}},
         {{0, 100000}, {0, 50000}, {0, 0}, {100000, 0}, {100000, 100000}}},
        {"point within tolerance of a side stays",
         {{0, 0}, {100000, 0}, {100000, 100000}, {50000, 99500}, {0, 100000}},
         {{0, 0}, {100000, 0}, {100000, 100000}, {50000, 99500}, {0, 100000}}},
        {"first and last points stay",
         {{50000, 20000},
          {80000, 20000},
          {80000, 80000},
          {20000, 80000},
          {20000, 20000},
          {50100, 20000}},
         {{50000, 20000},
          {80000, 20000},
          {80000, 80000},
          {20000, 80000},
          {20000, 20000},
          {50100, 20000}}},
    };
    const Simplify s = InteriorBlock(1000);
    for (const Case& c : cases) {
        std::vector<EdgeChain> chains;
        EXPECT_EQ(s.Execute(c.in, chains), c.want) << c.name;
    }
}

TEST(Simplify, DegenerateOutlinesYieldNothing) {
    const Simplify s = InteriorBlock(1000);
    const Polygon cases[] = {
        {},
        {{0, 0}, {100000, 0}},
        {{0, 0}, {50000, 50000}, {100000, 100000}},        // collinear
        {{10000, 10000}, {10000, 10000}, {10000, 10000}},  // repeated
        {{0, 0}, {100000, 0}, {100000, 1}, {0, 1}},        // sliver: 1e-5 wide
        {{0, 0}, {1000, 0}, {1000, 1}, {0, 1}},            // tiny area
    };
    for (const Polygon& in : cases) {
        std::vector<EdgeChain> chains;
        EXPECT_TRUE(s.Execute(in, chains).empty()) << in.size() << " points";
        EXPECT_TRUE(chains.empty());
    }
}

TEST(Simplify, ThinningThatWouldCrossANeckKeepsTheOutline) {
    Simplify s;
    // The tolerance of 1000 exceeds P's 500 units, so distance alone would drop P. The chord at
    // height 100000 would then cut the notch, whose top is at 100200. The wide bounds keep every
    // point away from the sides, so none is kept for being a side point.
    s.Epsilon = 1000;
    s.CurrentLowerPoint = IntPoint(-1000000, -1000000);
    s.CurrentUpperPoint = IntPoint(1000000, 1000000);
    // P sits 500 units above chord AB; a notch from below reaches between the chord and P.
    const Polygon neck{{100000, 100000}, {200000, 100500}, {300000, 100000},
                       {300000, 0},      {210000, 0},      {210000, 100200},
                       {190000, 100200}, {190000, 0},      {100000, 0}};
    std::vector<EdgeChain> chains;
    const Polygon out = s.Execute(neck, chains);
    EXPECT_EQ(out, neck);
    EXPECT_FALSE(game::PolygonSelfIntersects(out));
}

TEST(Simplify, SegmentIntersection) {
    EXPECT_TRUE(game::SegmentsIntersect({0, 0}, {10, 10}, {0, 10}, {10, 0}));
    EXPECT_TRUE(game::SegmentsIntersect({0, 0}, {10, 0}, {5, 0}, {5, 5}));   // touching
    EXPECT_TRUE(game::SegmentsIntersect({0, 0}, {10, 0}, {5, 0}, {15, 0}));  // overlap
    // Collinear segments with a gap of one unit between them do not intersect.
    EXPECT_FALSE(game::SegmentsIntersect({0, 0}, {10, 0}, {11, 0}, {15, 0}));
    EXPECT_FALSE(game::SegmentsIntersect({0, 0}, {10, 0}, {0, 1}, {10, 1}));
}

}  // namespace
