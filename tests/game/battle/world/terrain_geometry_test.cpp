/*
 * Carves and refills a grid of terrain blocks and checks the outlines and meshes that result.
 * ExecuteClip subtracts a shape from the blocks within its bounds and appends their indices to a
 * list; Refill restores a block's born outline; RebuildDirty then brings meshes up to date and
 * reports which blocks it rebuilt, including neighbours whose side walls change. A block's index
 * is x plus z times the grid width, so a mesh check is meaningful only after a rebuild. Later
 * tests compare layers that share carve results, share outline rebuilds or build meshes on demand
 * with layers that work alone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <glm/common.hpp>
#include <limits>
#include <optional>
#include <random>
#include <string>

#include "engine/core/Log.h"
#include "game/battle/world/DigShape.h"
#include "game/battle/world/TerrainGeometry.h"
#include "support/TerrainFixtures.h"

namespace {

using game::BlockGeometry;
using game::ClipBounds;
using game::DigShape;
using game::IntPoint;
using game::Polygon;
using game::TerrainGeometry;
using game::TerrainSettings;

using namespace game::testing_support;

double TopArea(const game::BlockMesh& mesh, bool& allUp) {
    double sum = 0;
    allUp = true;
    // The top surface occupies the first TopIndexCount indices and wall triangles follow, so
    // stopping there leaves the walls out of the area.
    for (int t = 0; t < mesh.TopIndexCount; t += 3) {
        const glm::vec3 a = mesh.Vertices[mesh.Triangles[t]];
        const glm::vec3 b = mesh.Vertices[mesh.Triangles[t + 1]];
        const glm::vec3 c = mesh.Vertices[mesh.Triangles[t + 2]];
        // This is twice the signed area in x/z. For a = (0, 0), b = (0, 1), c = (1, 0) it is 0 - 1
        // = -1, which faces up and adds 0.5 to the sum. Widening to double before subtracting
        // keeps the small differences exact enough for the tolerances used by callers.
        const double cross =
            (double(b.x) - a.x) * (double(c.z) - a.z) - (double(b.z) - a.z) * (double(c.x) - a.x);
        allUp = allUp && cross <= 1e-9;  // clockwise in x/z is facing +y
        sum += -cross / 2;
    }
    return sum;
}

// Mesh invariants every block must keep, whatever was carved.
void ExpectValidMesh(const BlockGeometry& block) {
    // A failed ASSERT leaves only this helper, not the test that called it. The index checks come
    // before TopArea because that reads vertices through the indices without checking them.
    const game::BlockMesh& mesh = block.Mesh();
    ASSERT_EQ(mesh.Triangles.size() % 3, 0u);
    ASSERT_EQ(mesh.Vertices.size(), mesh.Normals.size());
    ASSERT_EQ(mesh.Vertices.size(), mesh.Uvs.size());
    for (int idx : mesh.Triangles) {
        ASSERT_GE(idx, 0);
        ASSERT_LT(idx, static_cast<int>(mesh.Vertices.size()));
    }
    for (const glm::vec3& v : mesh.Vertices) {
        ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
    }
    for (const Polygon& p : block.Polygons()) {
        EXPECT_GE(p.size(), 3u);
        EXPECT_FALSE(game::IsSliver(p));
    }
    bool up = false;
    // The triangulated top must cover as much as the outlines enclose, holes subtracted, so a
    // missing or doubled triangle shows up here even when all indices are valid.
    EXPECT_NEAR(TopArea(mesh, up), Area(block.Polygons()), 1e-5);
    EXPECT_TRUE(up);
}

TEST(TerrainGeometry, ToleranceIsTheAuthoredPercentOfTheBlockInWholeUnits) {
    struct Case {
        float Percent, BlockSize;
        int64_t Units;
    };
    // With 100000 units to one, 1.5 % of a block of size 1 is 1500 units and 2.5 % of a block of
    // size 0.5 is 1250. The last case works out at 1234.56 and must give 1234.
    const Case cases[] = {
        {1.5f, 1.0f, 1500},  // 1.5 % of one unit, not one unit short
        {1.3f, 1.0f, 1300}, {2.5f, 0.5f, 1250},
        {0.0f, 1.0f, 0},    {1.23456f, 1.0f, 1234},  // a fraction of a unit is cut off
    };
    for (const Case& c : cases) {
        TerrainGeometry terrain;
        terrain.Gen(
            {.BlockSize = c.BlockSize, .SimplifyEpsilonPercent = c.Percent, .XCnt = 1, .ZCnt = 1});
        EXPECT_EQ(terrain.Epsilon(), c.Units) << c.Percent << " % of " << c.BlockSize;
    }
}

TEST(TerrainGeometry, FreshTerrainHasSquaresWithWallsOnlyOnTheOuterEdge) {
    TerrainGeometry terrain;
    Fresh(terrain);
    ASSERT_EQ(terrain.BlockCount(), 100);
    for (int x = 0; x < 10; ++x) {
        for (int z = 0; z < 10; ++z) {
            const BlockGeometry& b = *terrain.Block(x, z);
            // Counts the sides of this block that lie on the edge of the grid: 0 inside, 1 along
            // an edge, 2 in a corner. Each such side adds one wall with four vertices of its own,
            // so a corner block has 4 + 8 = 12 vertices.
            const int outerSides = (x == 0) + (x == 9) + (z == 0) + (z == 9);
            EXPECT_EQ(b.Mesh().TopIndexCount, 6) << x << "," << z;
            EXPECT_EQ(b.Mesh().WallCount, outerSides) << x << "," << z;
            EXPECT_EQ(b.Mesh().Vertices.size(), 4u + 4u * outerSides);
            ExpectValidMesh(b);
        }
    }
    // The wall along x = 0 faces outward (−x).
    const game::BlockMesh& corner = terrain.Block(0, 5)->Mesh();
    // Vertices 0 to 3 are the top, so index 4 is the first vertex of this block's single wall.
    EXPECT_FLOAT_EQ(corner.Normals[4].x, -1.0f);
}

TEST(TerrainGeometry, DiscInsideABlockOpensTheTopAndWallsFaceTheHole) {
    TerrainGeometry terrain;
    Fresh(terrain);
    const glm::vec2 centre{4.5f, 4.5f};
    FixedClip clip(Disc(centre, 0.3f));
    std::vector<int> carved;
    terrain.ExecuteClip(clip, 7, 3, 5.0f, carved);
    // The disc spans 4.2 to 4.8 on both axes, so it stays inside block (4, 4), which is index 44.
    ASSERT_EQ(carved, std::vector<int>{4 + 4 * 10});
    std::vector<int> rebuilt;
    terrain.RebuildDirty(rebuilt);
    EXPECT_EQ(rebuilt, std::vector<int>{44});  // no side cover changed: neighbours untouched

    const BlockGeometry& b = *terrain.Block(4, 4);
    EXPECT_EQ(b.CurHoleOwnerPId, 7);
    EXPECT_EQ(b.CurHoleLvId, 3);
    EXPECT_FLOAT_EQ(b.DelayToFillSec, 5.0f);
    ASSERT_EQ(b.Polygons().size(), 2u);  // the square and the hole
    // Area of a regular polygon with 12 corners, n/2 · r² · sin(2π/n): 6 · 0.09 · 0.5 = 0.27,
    // which leaves 0.73 of the block. The formula for a true circle would give about 0.283 and
    // miss the tolerance.
    const double disc = 12 / 2.0 * 0.3 * 0.3 * std::sin(2 * M_PI / 12);
    // Truncation to integer units moves each point by at most 1e-5.
    EXPECT_NEAR(Area(b.Polygons()), 1.0 - disc, 12 * 0.3 * 2e-5);
    ExpectValidMesh(b);
    bool up = false;
    EXPECT_NEAR(TopArea(b.Mesh(), up), 1.0 - disc, 1e-4);

    // Twelve walls, all inside the block, all facing the disc centre.
    ASSERT_EQ(b.Mesh().WallCount, 12);
    const auto& v = b.Mesh().Vertices;
    // Walls are stored last with four vertices each, so twelve walls take the final 48. Vertices w
    // and w + 2 are opposite corners of a wall, which makes their average its centre. The y of the
    // 2D centre is the world's z.
    for (size_t w = v.size() - 48; w < v.size(); w += 4) {
        const glm::vec3 mid = (v[w] + v[w + 2]) * 0.5f;
        const glm::vec3 n = b.Mesh().Normals[w];
        const glm::vec3 toCentre{centre.x - mid.x, 0, centre.y - mid.z};
        EXPECT_GT(n.x * toCentre.x + n.z * toCentre.z, 0) << "wall " << (w / 4);
    }
}

TEST(TerrainGeometry, CarveAcrossASeamWallsOnlyTheCarvedEdges) {
    TerrainGeometry terrain;
    Fresh(terrain);
    FixedClip clip(Disc({5.0f, 4.5f}, 0.3f));  // centred on the seam x = 5
    std::vector<int> carved;
    terrain.ExecuteClip(clip, 1, 1, 5.0f, carved);
    // The shape reaches over x = 5, so the blocks on both sides are carved, in one call and with
    // the same owner, level and delay.
    ASSERT_EQ(carved, (std::vector<int>{44, 45}));
    std::vector<int> rebuilt;
    terrain.RebuildDirty(rebuilt);
    for (int x : {4, 5}) {
        const BlockGeometry& b = *terrain.Block(x, 4);
        ExpectValidMesh(b);
        // The half disc is open towards the seam, so it cuts a notch into the square instead of
        // leaving a separate hole outline.
        ASSERT_EQ(b.Polygons().size(), 1u);
        // The disc's points at −90° and 90° lie on the seam: six of its edges per side.
        EXPECT_EQ(b.Mesh().WallCount, 6) << x;
        const auto& v = b.Mesh().Vertices;
        // Going through the last 4 · WallCount vertices visits wall corners only. The slack of
        // 0.0001 over the radius of 0.3 allows for rounding to integer units.
        for (size_t w = v.size() - 4 * b.Mesh().WallCount; w < v.size(); ++w) {
            EXPECT_LE(std::hypot(v[w].x - 5.0f, v[w].z - 4.5f), 0.3001f)
                << "only the hole gets walls, block " << x;
        }
    }
}

TEST(TerrainGeometry, SharedSideGetsAWallWhereTheNeighbourHasNoGround) {
    TerrainGeometry terrain;
    Fresh(terrain);
    FixedClip clip(Disc({5.0f, 4.5f}, 0.3f));
    std::vector<int> carved;
    terrain.ExecuteClip(clip, 1, 1, 5.0f, carved);
    std::vector<int> rebuilt;
    terrain.RebuildDirty(rebuilt);
    // Block (4, 4) refills first; (5, 4) still has its half hole against the shared side.
    terrain.Refill(44);
    rebuilt.clear();
    terrain.RebuildDirty(rebuilt);
    // (5, 4)'s ground on the seam lies where (4, 4) had ground before and after: its walls
    // cannot change, so it is not rebuilt.
    EXPECT_EQ(rebuilt, (std::vector<int>{44}));
    const BlockGeometry& refilled = *terrain.Block(4, 4);
    EXPECT_EQ(refilled.Polygons(), refilled.BornPolygons());
    EXPECT_EQ(refilled.CurHoleOwnerPId, -1);
    EXPECT_EQ(refilled.CurHoleLvId, 1);
    // The refilled square has ground along the whole seam, while its neighbour has none from z =
    // 4.2 to 4.8. That stretch needs one wall, and this block builds it because the ground is on
    // its side.
    ASSERT_EQ(refilled.Mesh().WallCount, 1);
    const auto& v = refilled.Mesh().Vertices;
    const glm::vec3 p = v[v.size() - 4];
    const glm::vec3 q = v[v.size() - 2];
    EXPECT_FLOAT_EQ(p.x, 5.0f);
    EXPECT_FLOAT_EQ(q.x, 5.0f);
    EXPECT_NEAR(std::fabs(p.z - q.z), 0.6, 1e-4);                    // the hole's chord on the seam
    EXPECT_FLOAT_EQ(refilled.Mesh().Normals[v.size() - 4].x, 1.0f);  // facing the hole
    // The other side of the seam builds no wall of its own there.
    EXPECT_EQ(terrain.Block(5, 4)->Mesh().WallCount, 6);

    terrain.Refill(45);
    rebuilt.clear();
    terrain.RebuildDirty(rebuilt);
    // With both halves refilled there is ground on either side of the whole seam. Block (4, 4)
    // must be rebuilt along with (5, 4) although only the latter was refilled, or its old wall
    // would remain inside solid ground.
    EXPECT_EQ(terrain.Block(4, 4)->Mesh().WallCount, 0);
    EXPECT_EQ(terrain.Block(5, 4)->Mesh().WallCount, 0);
}

TEST(TerrainGeometry, CarveThatMissesTheOutlineCountsButRebuildsNothing) {
    TerrainGeometry terrain;
    Fresh(terrain);
    FixedClip first(Disc({4.5f, 4.5f}, 0.3f));
    std::vector<int> carved;
    terrain.ExecuteClip(first, 1, 1, 5.0f, carved);
    std::vector<int> rebuilt;
    terrain.RebuildDirty(rebuilt);
    // The same disc again, then a smaller one inside the hole: nothing left to remove.
    FixedClip inside(Disc({4.5f, 4.5f}, 0.1f));
    carved.clear();
    terrain.ExecuteClip(first, 2, 2, 3.0f, carved);
    terrain.ExecuteClip(inside, 3, 4, 2.0f, carved);
    // ExecuteClip appends without clearing, so two carves of the same block list it twice. A carve
    // that removes nothing still hands its owner and delay to the block, here 3 and 2.0 from the
    // last call.
    EXPECT_EQ(carved, (std::vector<int>{44, 44}));
    EXPECT_EQ(terrain.Block(4, 4)->CurHoleOwnerPId, 3);
    EXPECT_FLOAT_EQ(terrain.Block(4, 4)->DelayToFillSec, 2.0f);
    rebuilt.clear();
    terrain.RebuildDirty(rebuilt);
    // The outline did not change, so the block is not marked for a rebuild and no mesh work is
    // done.
    EXPECT_TRUE(rebuilt.empty());
}

TEST(TerrainGeometry, CarveCycleStartsOnceUntilRefill) {
    TerrainGeometry terrain;
    Fresh(terrain);
    BlockGeometry& b = *terrain.Block(2, 2);
    EXPECT_TRUE(b.BeginCarveCycle());
    // A second call during the same cycle returns false, so a caller can tell the first carve from
    // later ones. Refill ends the cycle and the next call returns true again.
    EXPECT_FALSE(b.BeginCarveCycle());
    terrain.Refill(2 + 2 * 10);
    EXPECT_FALSE(b.IsWaitingFill());
    EXPECT_TRUE(b.BeginCarveCycle());
}

TEST(TerrainGeometry, BlockRangeUsesFloorAndStopsOffTheGrid) {
    struct Case {
        const char* name;
        ClipBounds bounds;
        bool inside;
        game::BlockRange want;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The expected range holds the first x and z index, then the last ones, both inclusive: from
    // (2.2, 3.7) to (4.1, 5.0) gives 2, 3, 4, 5. Rounding towards zero would turn -0.1 into 0 and
    // place a shape left of the grid in column 0, where floor gives -1. The huge case needs
    // limiting to the grid before conversion, since 1e30 does not fit an int.
    const Case cases[] = {
        {"inside", {{2.2f, 3.7f}, {4.1f, 5.0f}}, true, {2, 3, 4, 5}},
        {"just left of the grid", {{-0.9f, 2.0f}, {-0.1f, 3.0f}}, false, {}},
        {"just below the grid", {{2.0f, -0.9f}, {3.0f, -0.2f}}, false, {}},
        {"straddling the left edge", {{-0.5f, 2.0f}, {0.5f, 3.0f}}, true, {0, 2, 0, 3}},
        {"beyond the far edge", {{10.0f, 2.0f}, {11.0f, 3.0f}}, false, {}},
        {"covering everything", {{-100, -100}, {100, 100}}, true, {0, 0, 9, 9}},
        {"huge", {{-1e30f, -1e30f}, {1e30f, 1e30f}}, true, {0, 0, 9, 9}},
        {"not a number", {{nan, 0}, {1, 1}}, false, {}},
        {"infinite", {{0, 0}, {inf, 1}}, false, {}},
    };
    for (const Case& c : cases) {
        game::BlockRange got;
        ASSERT_EQ(TerrainGeometry::BlockRangeOf(c.bounds, 1.0f, 10, 10, got), c.inside) << c.name;
        // The range is compared only when the call reports an overlap; its contents are left
        // unchecked otherwise.
        if (c.inside) {
            EXPECT_EQ(got.I0, c.want.I0) << c.name;
            EXPECT_EQ(got.J0, c.want.J0) << c.name;
            EXPECT_EQ(got.I1, c.want.I1) << c.name;
            EXPECT_EQ(got.J1, c.want.J1) << c.name;
        }
    }
}

TEST(TerrainGeometry, DegenerateShapesNeverCorruptBlocks) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        Polygon outline;
        size_t carvedBlocks;
    };
    const int64_t u = 100000;
    // The sliver case counts six blocks because its bounds run from 3.9999 to 5.0001 in x and from
    // 3.9999 to 4.99998 in z, touching columns 3 to 5 and rows 3 and 4. Blocks are counted by
    // bounds, so the neighbours it barely enters are included.
    const Case cases[] = {
        {"no points", {}, 0},
        {"two points", {{4 * u, 4 * u}, {5 * u, 5 * u}}, 0},
        {"collinear", {{4 * u, 4 * u}, {45 * u / 10, 45 * u / 10}, {5 * u, 5 * u}}, 0},
        {"repeated point", {{4 * u, 4 * u}, {4 * u, 4 * u}, {4 * u, 4 * u}, {4 * u, 4 * u}}, 0},
        {"entirely outside", {{20 * u, 20 * u}, {21 * u, 20 * u}, {21 * u, 21 * u}}, 0},
        {"just left of the grid", {{-9 * u / 10, u}, {-u / 10, u}, {-u / 10, 2 * u}}, 0},
        // Leaves a sliver 2e-5 wide along the block's top side.
        {"leaves a sliver",
         {{4 * u - 10, 4 * u - 10},
          {5 * u + 10, 4 * u - 10},
          {5 * u + 10, 5 * u - 2},
          {4 * u - 10, 5 * u - 2}},
         6},
        {"repeated and collinear points",
         {{4 * u, 4 * u},
          {4 * u, 4 * u},
          {43 * u / 10, 4 * u},
          {46 * u / 10, 4 * u},
          {46 * u / 10, 46 * u / 10},
          {46 * u / 10, 46 * u / 10},
          {4 * u, 46 * u / 10}},
         1},
    };
    for (const Case& c : cases) {
        TerrainGeometry terrain;
        Fresh(terrain);
        FixedClip clip(c.outline);
        std::vector<int> carved;
        terrain.ExecuteClip(clip, 1, 1, 5.0f, carved);
        EXPECT_EQ(carved.size(), c.carvedBlocks) << c.name;
        std::vector<int> rebuilt;
        terrain.RebuildDirty(rebuilt);
        // All blocks are checked, not just the rebuilt ones, so damage to a block that was never
        // reported is found too.
        for (int i = 0; i < terrain.BlockCount(); ++i) {
            SCOPED_TRACE(c.name);
            ExpectValidMesh(terrain.At(i));
        }
    }
    // Non-finite bounds: nothing carved, a clear log line.
    engine::LogCapture log;
    TerrainGeometry terrain;
    Fresh(terrain);
    FixedClip clip(Disc({4.5f, 4.5f}, 0.3f));
    // The outline stays a valid disc and only the bounds are spoilt, which shows that the bounds
    // alone decide whether the carve goes ahead.
    clip._bounds.LowerPoint.x = nan;
    std::vector<int> carved;
    terrain.ExecuteClip(clip, 1, 1, 5.0f, carved);
    EXPECT_TRUE(carved.empty());
    EXPECT_EQ(log.Count("terrain: carve shape bounds are not finite, nothing carved"), 1);
}

TEST(TerrainGeometry, WholeBlockCarvedAwayLeavesAnEmptyMesh) {
    TerrainGeometry terrain;
    Fresh(terrain);
    // A radius of 2 covers block (4, 4) completely, its corners being about 0.71 from the centre,
    // but would reach the neighbours too. Limiting the clip to one block keeps their ground whole,
    // so their walls change only because of the missing neighbour.
    FixedClip clip(Disc({4.5f, 4.5f}, 2.0f));
    clip.Only = glm::vec2(4, 4);
    std::vector<int> carved;
    terrain.ExecuteClip(clip, 1, 1, 5.0f, carved);
    std::vector<int> rebuilt;
    terrain.RebuildDirty(rebuilt);
    const BlockGeometry& b = *terrain.Block(4, 4);
    EXPECT_TRUE(b.Polygons().empty());
    EXPECT_TRUE(b.Mesh().Empty());
    // Its neighbours now face a missing block: each builds one wall along the shared side.
    EXPECT_EQ(rebuilt, (std::vector<int>{34, 43, 44, 45, 54}));
    for (int n : {34, 43, 45, 54}) {
        EXPECT_EQ(terrain.At(n).Mesh().WallCount, 1) << n;
    }
    terrain.Refill(44);
    rebuilt.clear();
    terrain.RebuildDirty(rebuilt);
    // The reference taken before the refill is still used here: Refill changes the block in place.
    // Its four neighbours lose their walls again in the same rebuild.
    EXPECT_EQ(b.Polygons(), b.BornPolygons());
    EXPECT_EQ(b.Mesh().TopIndexCount, 6);
    for (int n : {34, 43, 45, 54}) {
        EXPECT_EQ(terrain.At(n).Mesh().WallCount, 0) << n;
    }
}

TEST(TerrainGeometry, FailedDifferenceKeepsTheOldOutline) {
    engine::LogCapture log;
    TerrainGeometry terrain;
    Fresh(terrain);
    // Coordinates beyond the clipper's range make it refuse the operation.
    const int64_t huge = INT64_C(0x4000000000000000);
    FixedClip clip({{-huge, -huge}, {huge, -huge}, {huge, huge}, {-huge, huge}});
    // The bounds are replaced so that the range of blocks is just (4, 4). The carve thus gets as
    // far as the polygon difference, which is the step meant to fail.
    clip._bounds = {{4.2f, 4.2f}, {4.8f, 4.8f}};
    std::vector<int> carved;
    terrain.ExecuteClip(clip, 1, 1, 5.0f, carved);
    // The block still counts as carved although the difference failed. Its outline is unchanged,
    // so the rebuild below has nothing to do.
    EXPECT_EQ(carved, std::vector<int>{44});
    const BlockGeometry& b = *terrain.Block(4, 4);
    EXPECT_EQ(b.Polygons(), b.BornPolygons());
    EXPECT_TRUE(log.Contains("polygon difference failed, outline kept"));
    std::vector<int> rebuilt;
    terrain.RebuildDirty(rebuilt);
    EXPECT_TRUE(rebuilt.empty());
}

}  // namespace

namespace {

TEST(TerrainGeometry, SecondLayerReusesTheCarveOnlyWhereItsOutlinesMatch) {
    // a and b are the map's two layers; c follows b's carves without the cache, as a check.
    TerrainGeometry a;
    TerrainGeometry b;
    TerrainGeometry c;
    Fresh(a);
    Fresh(b);
    Fresh(c);
    auto carveAll = [&](const FixedClip& clip, bool onA) {
        // The cache lives for a single carve. Layer a goes first and fills it, then b may take
        // over results; when a is skipped, b starts with an empty cache.
        game::CarveCache cache;
        std::vector<int> carved;
        if (onA) {
            a.ExecuteClip(clip, 1, 1, 5.0f, carved, &cache);
        }
        b.ExecuteClip(clip, 1, 1, 5.0f, carved, &cache);
        c.ExecuteClip(clip, 1, 1, 5.0f, carved);
        std::vector<int> rebuilt;
        a.RebuildDirty(rebuilt);
        b.RebuildDirty(rebuilt);
        c.RebuildDirty(rebuilt);
    };
    carveAll(FixedClip(Disc({4.5f, 4.5f}, 0.4f)), true);
    // Only b (and c) get this one: b's block (4, 4) no longer matches a's.
    carveAll(FixedClip(Disc({4.9f, 4.5f}, 0.3f)), false);
    // This disc spans x from 3.85 to 4.55 and so cuts blocks (3, 4) and (4, 4). In the first, a
    // and b still have equal outlines and the result can be shared; in the second they differ, and
    // taking a's result would undo b's extra carve.
    carveAll(FixedClip(Disc({4.2f, 4.4f}, 0.35f)), true);
    for (int i = 0; i < a.BlockCount(); ++i) {
        EXPECT_EQ(b.At(i).Polygons(), c.At(i).Polygons()) << "block " << i;
    }
    // Confirms that the layers really differ in this block, without which the comparison with c
    // would not exercise the mismatch.
    EXPECT_NE(a.Block(4, 4)->Polygons(), b.Block(4, 4)->Polygons());
    EXPECT_EQ(a.Block(3, 4)->Polygons(), b.Block(3, 4)->Polygons());
}

}  // namespace

namespace {

TEST(TerrainGeometry, ThinningAHoleNeverMakesItCrossTheOuterOutline) {
    // Interior block (1, 1) of a 3 × 3 grid: x and z from 1 to 2 (100000 units per unit).
    game::BlockSetup setup;
    setup.XIdx = 1;
    setup.ZIdx = 1;
    setup.XCnt = 3;
    setup.ZCnt = 3;
    // The tolerance of 1000 is above the 500 units by which the hole's middle point sags, so only
    // the nearby slit can keep that point.
    setup.Epsilon = 1000;
    const int64_t o = 100000;
    // A thin slit reaches down from the upper side to 300 units above the hole's top edge,
    // whose middle point sags 500 units below the chord: thinning would open the hole into
    // the slit across the ground between them.
    const Polygon outer{{o, o},
                        {2 * o, o},
                        {2 * o, 2 * o},
                        {o + 50100, 2 * o},
                        {o + 50100, o + 49800},
                        {o + 49900, o + 49800},
                        {o + 49900, 2 * o},
                        {o, 2 * o}};
    const Polygon hole{{o + 30000, o + 50000},
                       {o + 50000, o + 49500},
                       {o + 70000, o + 50000},
                       {o + 50000, o + 20000}};
    BlockGeometry block;
    block.Init(setup, {outer, hole});
    block.RebuildOutline();
    ASSERT_EQ(block.Polygons().size(), 2u);
    // Without its middle point the hole's top edge would run at o + 50000, above the slit's end at
    // o + 49800, and the two outlines would cross. The hole is therefore kept whole.
    EXPECT_EQ(block.Polygons()[1], hole);
    EXPECT_FALSE(game::PolygonsTouch(block.Polygons()[0], block.Polygons()[1]));
    // The same hole alone in the block is thinned.
    BlockGeometry alone;
    alone.Init(setup, {{{o, o}, {2 * o, o}, {2 * o, 2 * o}, {o, 2 * o}}, hole});
    alone.RebuildOutline();
    // With a plain square around it nothing stands in the way, so the sagging point goes and three
    // of the four corners remain.
    EXPECT_EQ(alone.Polygons()[1].size(), 3u);
}

}  // namespace

namespace {

TEST(TerrainGeometry, TextureCoordinatesFollowTheSurfaceMode) {
    for (const bool surface : {true, false}) {
        TerrainGeometry terrain;
        TerrainSettings s;
        s.XCnt = 2;
        s.ZCnt = 2;
        s.IsSurface = surface;
        terrain.Gen(s);
        // Block (1, 0) is used because its x starts at 1: coordinates taken from the position
        // within the block instead of the whole terrain would differ.
        const game::BlockMesh& mesh = terrain.Block(1, 0)->Mesh();
        const size_t top = mesh.Vertices.size() - 4 * mesh.WallCount;
        ASSERT_EQ(top, 4u);
        for (size_t j = 0; j < top; ++j) {
            // In surface mode one texture spans the terrain, so positions are divided by its width
            // of 2 and x = 1 gives 0.5. Otherwise the top vertices alternate between (0, 0) and
            // (1, 1) by index. Halves are exact in float, so plain equality works.
            const glm::vec2 want = surface
                                       ? glm::vec2(mesh.Vertices[j].x / 2, mesh.Vertices[j].z / 2)
                                       : (j % 2 == 1 ? glm::vec2(1.0f) : glm::vec2(0.0f));
            EXPECT_EQ(mesh.Uvs[j], want) << "surface " << surface << " vertex " << j;
        }
        for (size_t j = top; j < mesh.Vertices.size(); ++j) {
            const bool bottom = mesh.Vertices[j].y < 0;
            // Only the lower wall vertices outside surface mode get (0, 1); every other wall
            // vertex stays at zero.
            const glm::vec2 want = !surface && bottom ? glm::vec2(0, 1) : glm::vec2(0);
            EXPECT_EQ(mesh.Uvs[j], want) << "surface " << surface << " wall vertex " << j;
        }
    }
}

}  // namespace

namespace {

// Many overlapping carves and refills, as a battle makes them: after every rebuild each
// block's outline and mesh must still be sound.
TEST(TerrainGeometry, LongCarvingSessionKeepsEveryBlockSound) {
    TerrainGeometry terrain;
    TerrainSettings s;
    s.XCnt = 6;
    s.ZCnt = 6;
    s.SimplifyEpsilonPercent = 1.5f;
    terrain.Gen(s);
    // The fixed seed makes a failing round repeatable. Positions run half a unit past the 6 × 6
    // grid on each side, so some carves hang over the edge or miss it.
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> pos(-0.5f, 6.5f);
    std::uniform_real_distribution<float> step(-0.4f, 0.4f);
    std::uniform_real_distribution<float> radius(0.05f, 0.6f);
    std::uniform_int_distribution<int> block(0, 35);
    game::DigShape shape;
    for (int round = 0; round < 400; ++round) {
        const glm::vec2 from{pos(rng), pos(rng)};
        const glm::vec2 to = from + glm::vec2(step(rng), step(rng));
        shape.DigRadius = radius(rng);
        shape.SetMoveFlag(DigShape::Capsule);
        shape.SetPreviousDigPos(from);
        shape.SetCurrentDigPos(to);
        shape.BuildVertices(from, to);
        std::vector<int> carved;
        terrain.ExecuteClip(shape, 1, 1, 5.0f, carved);
        // The refill comes after the carve and before the rebuild, so a single rebuild has to cope
        // with both, at times for the same block.
        if (round % 7 == 0) {
            terrain.Refill(block(rng));
        }
        std::vector<int> rebuilt;
        terrain.RebuildDirty(rebuilt);
        for (int index : rebuilt) {
            SCOPED_TRACE("round " + std::to_string(round) + " block " + std::to_string(index));
            ExpectValidMesh(terrain.At(index));
            // Stops at the first bad block, since an ASSERT in the helper does not end this test
            // and later rounds would repeat the failure.
            if (::testing::Test::HasFailure()) {
                return;
            }
        }
    }
}

}  // namespace

namespace {

// A layer that builds meshes on demand shows, whenever it is read, what a layer building them
// in every rebuild holds: after carves that change neighbours' walls, after a refill, and
// read late after several rebuilds.
TEST(TerrainGeometry, MeshesBuiltOnDemandMatchMeshesBuiltInEveryRebuild) {
    TerrainSettings s;
    s.XCnt = 6;
    s.ZCnt = 6;
    s.SimplifyEpsilonPercent = 1.5f;
    TerrainGeometry eager;
    eager.Gen(s);
    s.MeshOnDemand = true;
    TerrainGeometry lazy;
    lazy.Gen(s);
    auto carve = [&](glm::vec2 at, float r) {
        FixedClip clip(Disc(at, r));
        std::vector<int> carved;
        eager.ExecuteClip(clip, 1, 1, 5.0f, carved);
        lazy.ExecuteClip(clip, 1, 1, 5.0f, carved);
        std::vector<int> rebuilt;
        eager.RebuildDirty(rebuilt);
        lazy.RebuildDirty(rebuilt);
    };
    auto expectSame = [&](const char* when) {
        SCOPED_TRACE(when);
        for (int i = 0; i < eager.BlockCount(); ++i) {
            // The eager layer is read straight from the block, whose mesh is current after each
            // rebuild. The lazy one is read through the terrain by index, which lets it build a
            // mesh that is due.
            const game::BlockMesh& want = eager.At(i).Mesh();
            const game::BlockMesh& got = lazy.Mesh(i);
            EXPECT_EQ(got.Vertices, want.Vertices) << "block " << i;
            EXPECT_EQ(got.Triangles, want.Triangles) << "block " << i;
            EXPECT_EQ(got.Uvs, want.Uvs) << "block " << i;
            EXPECT_EQ(got.WallCount, want.WallCount) << "block " << i;
        }
    };
    expectSame("fresh");
    // An index just outside either end of the grid gives an empty mesh.
    EXPECT_TRUE(lazy.Mesh(-1).Empty());
    EXPECT_TRUE(lazy.Mesh(lazy.BlockCount()).Empty());
    carve({3.0f, 3.0f}, 0.45f);  // the corner of four blocks
    expectSame("corner carved");
    carve({2.5f, 3.0f}, 0.3f);
    carve({3.4f, 2.2f}, 0.5f);  // two rebuilds before the next read
    expectSame("read late");
    lazy.Refill(2 + 2 * 6);
    eager.Refill(2 + 2 * 6);
    std::vector<int> rebuilt;
    eager.RebuildDirty(rebuilt);
    lazy.RebuildDirty(rebuilt);
    expectSame("refilled");

    // Carved since the last rebuild: the block still shows what that rebuild made.
    const game::BlockMesh before = lazy.Mesh(3 + 3 * 6);
    FixedClip late(Disc({3.5f, 3.5f}, 0.2f));
    std::vector<int> carved;
    lazy.ExecuteClip(late, 1, 1, 5.0f, carved);
    EXPECT_EQ(lazy.Mesh(3 + 3 * 6).Vertices, before.Vertices);
    rebuilt.clear();
    lazy.RebuildDirty(rebuilt);
    EXPECT_NE(lazy.Mesh(3 + 3 * 6).Vertices, before.Vertices);
}

}  // namespace

namespace {

// Walls along a side follow the neighbour's cover only where the block has ground there.
TEST(TerrainGeometry, SideWallsChangeOnlyWhereTheBlockHasGroundOnTheSide) {
    // The middle block of a 3 × 1 row, with ground on its lower x side over z in [0, 30] and
    // [60, 100] (in hundredths of the block).
    constexpr int64_t s = 100000;
    // One hundredth of the side is 1000 units, so the ground on the lower x side covers 0 to 30000
    // and 60000 to 100000.
    constexpr int64_t h = s / 100;
    game::BlockSetup setup;
    setup.XIdx = 1;
    setup.XCnt = 3;
    setup.BlockSizeScaled = s;
    BlockGeometry block;
    block.Init(setup, {{{s, 0}, {2 * s, 0}, {2 * s, 30 * h}, {s, 30 * h}},
                       {{s, 60 * h}, {2 * s, 60 * h}, {2 * s, s}, {s, s}}});
    block.RebuildOutline();
    // A cover lists the stretches of ground along a side in ascending order. The cases below rely
    // on these two stretches and the gap between them.
    ASSERT_EQ(block.Cover(game::BlockSide::XLower), (game::SideCover{{0, 30 * h}, {60 * h, s}}));
    using Cover = game::SideCover;
    struct Case {
        const char* name;
        Cover before;
        Cover after;
        bool change;
    };
    // Only changes that overlap our ground count. Losing 35 to 50 falls in the gap of 30 to 60,
    // and growing from 30 to 60 merely touches both ends, so neither matters. Losing 20 to 25 lies
    // inside 0 to 30 and does. Even the one-unit gap after 65 counts, as it is over our ground.
    const Case cases[] = {
        {"same cover", {{0, s}}, {{0, s}}, false},
        {"change within the gap", {{0, s}}, {{0, 35 * h}, {50 * h, s}}, false},
        {"change ending where the ground starts", {{0, 30 * h}}, {{0, 60 * h}}, false},
        {"neighbour loses ground against ours", {{0, s}}, {{0, 20 * h}, {25 * h, s}}, true},
        {"neighbour gains ground against ours", {}, {{70 * h, 80 * h}}, true},
        {"one cover piece split in two over ours", {{0, s}}, {{0, 65 * h}, {65 * h + 1, s}}, true},
        {"both empty", {}, {}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(block.SideWallsChange(game::BlockSide::XLower, c.before, c.after), c.change)
            << c.name;
        // Swapping before and after must give the same answer, since gaining and losing a stretch
        // affect the same walls.
        EXPECT_EQ(block.SideWallsChange(game::BlockSide::XLower, c.after, c.before), c.change)
            << c.name << " (reversed)";
    }
    // Along the upper z side the ground spans the block's own x range only.
    EXPECT_FALSE(block.SideWallsChange(game::BlockSide::ZUpper, {{0, s}}, {}));
    EXPECT_TRUE(block.SideWallsChange(game::BlockSide::ZUpper, {{s, 2 * s}}, {}));
}

}  // namespace

namespace {

// Two linked layers carved and refilled together thin each outline once between them; what
// either holds is what a layer of its own would hold, also when one builds meshes on demand.
TEST(TerrainGeometry, LinkedLayersShareOutlineRebuildsWithoutChangingThem) {
    TerrainSettings s = ThinnedSixBySix();
    TerrainGeometry a;
    TerrainGeometry b;
    TerrainGeometry alone;
    a.Gen(s);
    alone.Gen(s);
    s.MeshOnDemand = true;
    b.Gen(s);
    // Linked after both layers have been generated, on the same grid and with the same tolerance;
    // only the way they build meshes differs. The third layer has no link and serves as the
    // reference.
    b.SetOutlineTwin(&a);
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> pos(0.5f, 5.5f);
    std::uniform_real_distribution<float> radius(0.1f, 0.9f);
    std::uniform_int_distribution<int> block(0, 35);
    DigShape shape;
    shape.Draws = {};
    for (int round = 0; round < 120; ++round) {
        const glm::vec2 from{pos(rng), pos(rng)};
        shape.DigRadius = radius(rng);
        shape.SetMoveFlag(DigShape::Capsule);
        shape.SetPreviousDigPos(from);
        shape.SetCurrentDigPos(from + glm::vec2(0.3f, 0.1f));
        shape.BuildVertices(from, from + glm::vec2(0.3f, 0.1f));
        game::CarveCache cache;
        std::vector<int> carved;
        a.ExecuteClip(shape, 1, 1, 5.0f, carved, &cache);
        b.ExecuteClip(shape, 1, 1, 5.0f, carved, &cache);
        alone.ExecuteClip(shape, 1, 1, 5.0f, carved);
        // All three layers refill the same block, because a refill on one alone would make their
        // outlines differ for good reason and spoil the comparison.
        if (round % 5 == 0) {
            const int index = block(rng);
            a.Refill(index);
            b.Refill(index);
            alone.Refill(index);
        }
        std::vector<int> rebuilt;
        // Either layer may rebuild first.
        if (round % 2 == 0) {
            a.RebuildDirty(rebuilt);
            b.RebuildDirty(rebuilt);
        } else {
            b.RebuildDirty(rebuilt);
            a.RebuildDirty(rebuilt);
        }
        alone.RebuildDirty(rebuilt);
        for (int i = 0; i < alone.BlockCount(); ++i) {
            SCOPED_TRACE("round " + std::to_string(round) + " block " + std::to_string(i));
            // Covers are compared as well as outlines, since they decide the neighbours' walls and
            // a shared rebuild must bring them along.
            for (TerrainGeometry* linked : {&a, &b}) {
                ASSERT_EQ(linked->At(i).Polygons(), alone.At(i).Polygons());
                for (const auto side : {game::BlockSide::XLower, game::BlockSide::XUpper,
                                        game::BlockSide::ZLower, game::BlockSide::ZUpper}) {
                    ASSERT_EQ(linked->At(i).Cover(side), alone.At(i).Cover(side));
                }
                ASSERT_EQ(linked->Mesh(i).Vertices, alone.At(i).Mesh().Vertices);
                ASSERT_EQ(linked->Mesh(i).Triangles, alone.At(i).Mesh().Triangles);
            }
        }
    }
}

TEST(TerrainGeometry, OutlineTwinsMustShareTheGridAndUnlinkWhenOneGoesAway) {
    engine::LogCapture log;
    TerrainSettings s;
    TerrainGeometry survivor;
    survivor.Gen(s);
    TerrainSettings other = s;
    other.XCnt = 8;
    TerrainGeometry wrongGrid;
    wrongGrid.Gen(other);
    // The grids differ in width, so the same index would mean different blocks. The link is
    // refused with a log line.
    survivor.SetOutlineTwin(&wrongGrid);
    EXPECT_TRUE(log.Contains("terrain: layers on different grids share no outline rebuilds"));
    {
        TerrainGeometry twin;
        twin.Gen(s);
        // The twin is declared in the inner scope and destroyed at its end, while the survivor
        // lives on. The link was made from the survivor's side, so the twin's end has to clear it
        // there.
        survivor.SetOutlineTwin(&twin);
        FixedClip clip(Disc({4.5f, 4.5f}, 0.3f));
        std::vector<int> carved;
        twin.ExecuteClip(clip, 1, 1, 5.0f, carved);
        survivor.ExecuteClip(clip, 1, 1, 5.0f, carved);
        std::vector<int> rebuilt;
        twin.RebuildDirty(rebuilt);
        survivor.RebuildDirty(rebuilt);
    }
    // The twin is gone: the survivor carves and rebuilds on its own.
    FixedClip clip(Disc({4.6f, 4.5f}, 0.3f));
    std::vector<int> carved;
    survivor.ExecuteClip(clip, 1, 1, 5.0f, carved);
    std::vector<int> rebuilt;
    survivor.RebuildDirty(rebuilt);
    EXPECT_EQ(rebuilt, std::vector<int>{44});
}

}  // namespace
