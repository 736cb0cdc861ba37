/*
 * Checks the quick relation test between a convex cutting shape and a block's ground, using
 * ClipperLib's polygon difference as the reference. A shape has to pass Prepare first; Against
 * then sorts it as Apart, Covers or Overlaps from the ground and its bounding box, and TrimToRows
 * cuts away corners the difference does not need. Hand-made cases pin down the borders, such as
 * shared sides and touching corners. Seeded random runs carve one block repeatedly, feeding each
 * result back in as the next ground, so the outlines grow irregular.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "game/battle/world/ConvexClip.h"
#include "game/battle/world/DigShape.h"

namespace {

using game::ConvexClip;
using game::IntPoint;
using game::Polygon;
using game::PolygonList;
using Relation = ConvexClip::Relation;

constexpr int64_t U = 100000;  // integer units per world unit

Polygon Rect(int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};  // counter-clockwise
}

Polygon Reversed(Polygon p) {
    std::reverse(p.begin(), p.end());
    return p;
}

// Prepare refuses clockwise outlines, so the shapes built by DigShape pass through here before
// use. A negative signed area means clockwise; an outline of zero area comes back unchanged.
Polygon CounterClockwise(Polygon p) {
    return game::SignedArea2(p) < 0 ? Reversed(std::move(p)) : p;
}

Polygon Disc(double x, double y, double r, int n = 12) {
    game::DigShape shape;
    shape.DigRadius = static_cast<float>(r);
    shape.DigSegmentCnt = n;
    shape.BuildVertices(glm::vec2(static_cast<float>(x), static_cast<float>(y)));
    return CounterClockwise(shape.GetVertices());
}

Polygon Capsule(glm::vec2 from, glm::vec2 to, float r) {
    game::DigShape shape;
    shape.Draws = {};
    shape.DigRadius = r;
    shape.BuildVertices(from, to);
    return CounterClockwise(shape.GetVertices());
}

// The box a block keeps for its outline: zero when it has no ground.
ClipperLib::IntRect Box(const PolygonList& polys) {
    return polys.empty() ? ClipperLib::IntRect{0, 0, 0, 0} : game::BoundingBox(polys);
}

// Both sides are closed paths under the non-zero rule. The clipper winds holes opposite to outer
// outlines, so a hole's winding sums to zero and stays empty when a result is passed in again as
// ground.
PolygonList Difference(const PolygonList& ground, const Polygon& clip) {
    ClipperLib::Clipper clipper;
    clipper.AddPaths(ground, ClipperLib::ptSubject, true);
    clipper.AddPath(clip, ClipperLib::ptClip, true);
    PolygonList out;
    clipper.Execute(ClipperLib::ctDifference, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    return out;
}

// Holes are wound the other way and count negative, so the sum measures the ground that is left.
double Area2(const PolygonList& polys) {
    double sum = 0;
    for (const Polygon& p : polys) {
        sum += game::SignedArea2(p);
    }
    return sum;
}

// The clipper's answer must agree with the claimed relation: nothing removed, or nothing left.
void ExpectAgreesWithClipper(Relation got, const PolygonList& ground, const Polygon& clip) {
    // Areas are compared because they do not depend on which corner an outline starts from.
    // Overlaps is not checked here: it claims nothing about the result, so it can never contradict
    // the clipper.
    const double before = Area2(ground);
    const double after = Area2(Difference(ground, clip));
    if (got == Relation::Apart) {
        EXPECT_EQ(after, before);
    } else if (got == Relation::Covers) {
        EXPECT_EQ(after, 0.0);
    }
}

TEST(ConvexClip, RelationsMatchTheClipper) {
    const Polygon block = Rect(4 * U, 4 * U, 5 * U, 5 * U);
    // The block with the disc at its centre already taken out.
    const PolygonList holed = Difference({block}, Disc(4.5, 4.5, 0.3));
    // The islands span x 400000 to 430000 and 470000 to 500000, leaving a gap of 40000 units. A
    // clip from 430000 to 470000 only shares their sides and is Apart, while one from 420000 to
    // 440000 cuts 10000 units into the left island.
    const PolygonList islands = {Rect(4 * U, 4 * U, 4 * U + 30000, 5 * U),
                                 Rect(5 * U - 30000, 4 * U, 5 * U, 5 * U)};
    // Only 10 units high, so the ground has no corner inside a disc that crosses it, and the
    // crossing has to be found from the edges.
    const PolygonList sliver = {Rect(4 * U, 4 * U + 50000, 5 * U, 4 * U + 50010)};
    struct Case {
        const char* name;
        PolygonList ground;
        Polygon clip;
        Relation want;
    };
    // Touching without shared area counts as Apart. In the second case the disc's box starts at
    // 4.90 and reaches into the block, but the block's corner (5, 5) lies about 0.495 from the
    // disc's centre, beyond its radius of 0.45, so comparing boxes alone would not settle it.
    const Case cases[] = {
        {"far away", {block}, Disc(8.0, 8.0, 0.4), Relation::Apart},
        {"box overlaps, shape does not", {block}, Disc(5.35, 5.35, 0.45), Relation::Apart},
        {"shares part of a side from outside",
         {block},
         Rect(5 * U, 4 * U + 20000, 6 * U, 4 * U + 60000),
         Relation::Apart},
        {"touches a corner", {block}, Rect(5 * U, 5 * U, 6 * U, 6 * U), Relation::Apart},
        {"crosses a side", {block}, Disc(5.0, 4.5, 0.3), Relation::Overlaps},
        {"strictly inside the block", {block}, Disc(4.5, 4.5, 0.2), Relation::Overlaps},
        {"the same disc again", holed, Disc(4.5, 4.5, 0.3), Relation::Apart},
        {"inside the hole", holed, Disc(4.5, 4.5, 0.1), Relation::Apart},
        {"grows the hole", holed, Disc(4.55, 4.5, 0.3), Relation::Overlaps},
        {"contains the block", {block}, Disc(4.5, 4.5, 1.0), Relation::Covers},
        {"is the block", {block}, block, Relation::Covers},
        {"contains a holed block", holed, Rect(3 * U, 3 * U, 6 * U, 6 * U), Relation::Covers},
        {"between two islands", islands, Rect(4 * U + 40000, 3 * U, 5 * U - 40000, 6 * U),
         Relation::Apart},
        {"touching both islands", islands, Rect(4 * U + 30000, 3 * U, 5 * U - 30000, 6 * U),
         Relation::Apart},
        {"over one island", islands, Rect(4 * U + 20000, 3 * U, 4 * U + 40000, 6 * U),
         Relation::Overlaps},
        {"across a sliver", sliver, Disc(4.5, 4.5, 0.2), Relation::Overlaps},
        {"beside a sliver", sliver, Rect(4 * U, 4 * U + 50010, 5 * U, 4 * U + 60000),
         Relation::Apart},
        {"empty ground", {}, Disc(4.5, 4.5, 0.3), Relation::Apart},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConvexClip convex;
        ASSERT_TRUE(convex.Prepare(c.clip));
        const Relation got = convex.Against(c.ground, Box(c.ground));
        EXPECT_EQ(got, c.want);
        ExpectAgreesWithClipper(got, c.ground, c.clip);
    }
}

TEST(ConvexClip, PrepareRefusesShapesWithoutExactAnswers) {
    // The first coordinate past the limit, so the case fails on range alone and not on shape.
    const int64_t big = ConvexClip::CoordinateLimit + 1;
    struct Case {
        const char* name;
        Polygon outline;
        bool ok;
    };
    // Repeated points and straight runs are accepted; wrong winding, a right turn, a reversal or
    // no area is not. The star turns left by 144 degrees at five corners, 720 in all, so checking
    // the turns alone would let it through.
    const Case cases[] = {
        {"square", Rect(0, 0, U, U), true},
        {"square with repeated points", {{0, 0}, {0, 0}, {U, 0}, {U, U}, {0, U}, {0, 0}}, true},
        {"straight runs along the sides", {{0, 0}, {U / 2, 0}, {U, 0}, {U, U}, {0, U}}, true},
        {"clockwise", Reversed(Rect(0, 0, U, U)), false},
        {"notched", {{0, 0}, {U, 0}, {U / 2, U / 2}, {U, U}, {0, U}}, false},
        // A five-pointed star drawn in one stroke: every corner turns left, but it winds twice.
        {"winds twice",
         {{0, 100000}, {-58779, -80902}, {95106, 30902}, {-95106, 30902}, {58779, -80902}},
         false},
        {"spike folding back", {{0, 0}, {U, 0}, {2 * U, 0}, {U, 0}, {U, U}}, false},
        {"flat", {{0, 0}, {U, 0}, {2 * U, 0}}, false},
        {"two points", {{0, 0}, {U, 0}}, false},
        {"beyond the exact range", Rect(0, 0, big, U), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConvexClip convex;
        EXPECT_EQ(convex.Prepare(c.outline), c.ok);
        EXPECT_EQ(convex.Ready(), c.ok);
        if (!c.ok) {
            const PolygonList ground{Rect(0, 0, U, U)};
            // A refused shape must still answer, and with the one relation that makes no claim.
            // The clockwise square shows it: it equals the ground, yet the result is Overlaps and
            // not Covers.
            EXPECT_EQ(convex.Against(ground, Box(ground)), Relation::Overlaps);
        }
    }
    // Ground beyond the exact range gets no answer either.
    ConvexClip convex;
    ASSERT_TRUE(convex.Prepare(Rect(0, 0, U, U)));
    // This ground is really apart from the square, so Overlaps here can only come from the range
    // check.
    const PolygonList far{Rect(big, big, big + U, big + U)};
    EXPECT_EQ(convex.Against(far, Box(far)), Relation::Overlaps);
}

// Diggers' capsules over ground carved by earlier capsules: every answer other than Overlaps
// must be what the clipper computes, and the quick answers must actually come up.
TEST(ConvexClip, RandomCarvesAgreeWithTheClipper) {
    std::mt19937 rng(11);
    // Centres fall in and around the block at 4 to 5, and the largest radius exceeds the 0.707
    // from the block's centre to its corners, so shapes can miss it, cut it or swallow it.
    std::uniform_real_distribution<float> pos(3.6f, 5.4f);
    std::uniform_real_distribution<float> step(-0.3f, 0.3f);
    std::uniform_real_distribution<float> radius(0.05f, 0.8f);
    // Indexed by the relation's integer value, which must therefore stay within 0 to 2.
    int counts[3] = {0, 0, 0};
    for (int block = 0; block < 40; ++block) {
        PolygonList ground{Rect(4 * U, 4 * U, 5 * U, 5 * U)};
        for (int carve = 0; carve < 30 && !ground.empty(); ++carve) {
            const glm::vec2 from{pos(rng), pos(rng)};
            const glm::vec2 to = from + glm::vec2(step(rng), step(rng));
            const Polygon clip = Capsule(from, to, radius(rng));
            ConvexClip convex;
            ASSERT_TRUE(convex.Prepare(clip));
            const Relation got = convex.Against(ground, Box(ground));
            ++counts[static_cast<int>(got)];
            SCOPED_TRACE("block " + std::to_string(block) + " carve " + std::to_string(carve));
            ExpectAgreesWithClipper(got, ground, clip);
            // The checks in the helper do not end the test by themselves; stopping here keeps one
            // mismatch from being reported again for later carves.
            if (::testing::Test::HasFailure()) {
                return;
            }
            ground = Difference(ground, clip);
        }
    }
    EXPECT_GT(counts[static_cast<int>(Relation::Apart)], 0);
    EXPECT_GT(counts[static_cast<int>(Relation::Covers)], 0);
    EXPECT_GT(counts[static_cast<int>(Relation::Overlaps)], 0);
}

// Trimming the shape to the ground's rows must leave the clipper's answer the same to the
// last point, over grounds carved by earlier capsules of every size a digger reaches.
TEST(ConvexClip, TrimmingToTheGroundRowsKeepsTheClipperResult) {
    std::mt19937 rng(23);
    std::uniform_real_distribution<float> pos(3.0f, 6.0f);
    std::uniform_real_distribution<float> step(-0.4f, 0.4f);
    std::uniform_real_distribution<float> radius(0.05f, 1.7f);
    size_t before = 0;
    size_t after = 0;
    for (int block = 0; block < 60; ++block) {
        PolygonList ground{Rect(4 * U, 4 * U, 5 * U, 5 * U)};
        // Stopping at empty ground also means the box passed to the trimming is a real one, not
        // the zero box.
        for (int carve = 0; carve < 25 && !ground.empty(); ++carve) {
            const glm::vec2 from{pos(rng), pos(rng)};
            const glm::vec2 to = from + glm::vec2(step(rng), step(rng));
            const Polygon clip = Capsule(from, to, radius(rng));
            ConvexClip convex;
            ASSERT_TRUE(convex.Prepare(clip));
            Polygon trimmed;
            convex.TrimToRows(Box(ground), trimmed);
            before += clip.size();
            after += trimmed.size();
            const PolygonList want = Difference(ground, clip);
            // Compares whole point lists, so the order and starting point of each outline must
            // match too, not just the area.
            ASSERT_EQ(Difference(ground, trimmed), want) << "block " << block << " carve " << carve;
            ground = want;
        }
    }
    // At least a quarter of all corners must go, otherwise a trim that merely copied its input
    // would pass.
    EXPECT_LT(after, before * 3 / 4);  // the trimming does drop corners
}

TEST(ConvexClip, TrimmingToTheGroundRowsDropsOnlyCornersAboveOrBelow) {
    // A tall box over a flat strip of ground: the corners above and below go, each run
    // replaced by its chord; a wide one keeps the corners beside the strip.
    const PolygonList strip{Rect(0, 40 * U / 100, U, 60 * U / 100)};
    // The strip covers rows 40000 to 60000. The first three corners lie below it and the last
    // three above; only the middle one of each run goes, because the ends carry the two upright
    // edges that cross the strip.
    const Polygon tall{{40000, -U},    {50000, -2 * U}, {60000, -U},
                       {60000, 2 * U}, {50000, 3 * U},  {40000, 2 * U}};
    ConvexClip convex;
    ASSERT_TRUE(convex.Prepare(tall));
    Polygon trimmed;
    convex.TrimToRows(Box(strip), trimmed);
    EXPECT_EQ(trimmed, (Polygon{{40000, -U}, {60000, -U}, {60000, 2 * U}, {40000, 2 * U}}));
    // All six corners lie in rows 45000 to 55000, within the strip's rows, so none may go even
    // though some are far outside it sideways.
    const Polygon wide{{-U, 45000},    {-2 * U, 50000}, {-U, 55000},
                       {3 * U, 55000}, {4 * U, 50000},  {3 * U, 45000}};
    ASSERT_TRUE(convex.Prepare(CounterClockwise(wide)));
    // The shape and the output list are both reused, so the earlier contents must be replaced:
    // four leftover corners would make the size 10 instead of 6.
    convex.TrimToRows(Box(strip), trimmed);
    EXPECT_EQ(trimmed.size(), wide.size());
}

}  // namespace
