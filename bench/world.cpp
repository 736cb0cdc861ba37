// Terrain carving figures, printed as name=value lines: the cost of one block's polygon
// difference alone, of the whole block rebuild around it, and of a carving step of many
// diggers on a large map.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include <glm/geometric.hpp>

#include "game/battle/world/DigShape.h"
#include "game/battle/world/TerrainGeometry.h"

namespace {

using Clock = std::chrono::steady_clock;
using game::BlockGeometry;
using game::DigShape;
using game::TerrainGeometry;

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    if (v.empty()) {
        return 0;
    }
    return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

void Carve(TerrainGeometry& terrain, DigShape& shape, glm::vec2 from, glm::vec2 to) {
    shape.SetMoveFlag(DigShape::Capsule);
    shape.SetPreviousDigPos(from);
    shape.SetCurrentDigPos(to);
    shape.BuildVertices(from, to);
    std::vector<int> carved;
    terrain.ExecuteClip(shape, 0, 1, 5.0f, carved);
    std::vector<int> rebuilt;
    terrain.RebuildDirty(rebuilt);
}

// One block carved by a few crossing trails, then one more capsule through it: the typical
// state of a block under a busy digger.
void BlockFigures() {
    game::TerrainSettings settings;
    settings.XCnt = 10;
    settings.ZCnt = 10;
    settings.SimplifyEpsilonPercent = 1;
    TerrainGeometry terrain;
    terrain.Gen(settings);
    // Bites along every side of block (4, 4), as left by diggers passing close by.
    DigShape shape;
    shape.DigRadius = 0.12f;
    const glm::vec2 bites[] = {{4.0f, 4.25f}, {4.0f, 4.7f}, {5.0f, 4.4f},
                               {4.3f, 4.0f},  {4.8f, 4.0f}, {4.5f, 5.0f}};
    for (const glm::vec2 c : bites) {
        Carve(terrain, shape, c, c + glm::vec2(0.01f, 0.0f));
    }
    const BlockGeometry& base = *terrain.Block(4, 4);
    size_t points = 0;
    for (const auto& p : base.Polygons()) {
        points += p.size();
    }

    // The measured carve: a capsule reaching in from the lower side.
    shape.DigRadius = 0.15f;
    shape.SetPreviousDigPos({4.55f, 3.85f});
    shape.SetCurrentDigPos({4.55f, 4.3f});
    shape.BuildVertices(glm::vec2(4.55f, 3.85f), glm::vec2(4.55f, 4.3f));
    game::Polygon clip = shape.GetVertices();
    if (game::SignedArea2(clip) < 0) {
        std::reverse(clip.begin(), clip.end());
    }
    ClipperLib::IntRect box{INT64_MAX, INT64_MAX, INT64_MIN, INT64_MIN};
    for (const auto& p : clip) {
        box.left = std::min(box.left, p.X);
        box.right = std::max(box.right, p.X);
        box.top = std::min(box.top, p.Y);
        box.bottom = std::max(box.bottom, p.Y);
    }
    const std::array<const game::SideCover*, 4> neighbours{
        &terrain.Block(3, 4)->Cover(game::BlockSide::XUpper),
        &terrain.Block(5, 4)->Cover(game::BlockSide::XLower),
        &terrain.Block(4, 3)->Cover(game::BlockSide::ZUpper),
        &terrain.Block(4, 5)->Cover(game::BlockSide::ZLower)};

    constexpr int kCopies = 2000;
    constexpr int kRounds = 7;
    ClipperLib::Clipper clipper;
    std::vector<double> clipperUs;
    std::vector<double> rebuildUs;
    size_t sink = 0;
    for (int round = 0; round < kRounds; ++round) {
        {
            const auto t0 = Clock::now();
            for (int i = 0; i < kCopies; ++i) {
                game::PolygonList out;
                clipper.Clear();
                clipper.AddPaths(base.Polygons(), ClipperLib::ptSubject, true);
                clipper.AddPath(clip, ClipperLib::ptClip, true);
                clipper.Execute(ClipperLib::ctDifference, out, ClipperLib::pftNonZero,
                                ClipperLib::pftNonZero);
                sink += out.size();
            }
            const auto t1 = Clock::now();
            clipperUs.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count() /
                                kCopies);
        }
        {
            // Warm copies: in play every block keeps its buffers from earlier rebuilds.
            std::vector<BlockGeometry> copies(kCopies, base);
            for (BlockGeometry& b : copies) {
                b.Carve(clip, box, clipper);
                b.RebuildOutline();
                b.RebuildMesh(neighbours);
                b = base;
            }
            const auto t0 = Clock::now();
            for (BlockGeometry& b : copies) {
                b.Carve(clip, box, clipper);
                b.RebuildOutline();
                b.RebuildMesh(neighbours);
                sink += b.Mesh().Triangles.size();
            }
            const auto t1 = Clock::now();
            rebuildUs.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count() /
                                kCopies);
        }
    }
    const double c = Median(clipperUs);
    const double r = Median(rebuildUs);
    std::printf("block_outline_points=%zu\n", points);
    std::printf("clip_points=%zu\n", clip.size());
    std::printf("clipper_only_us=%.2f\n", c);
    std::printf("block_rebuild_us=%.2f\n", r);
    std::printf("rebuild_ratio=%.2f\n", r / c);
    std::printf("# block_rebuild_us: difference, thinning, top face, walls; no collision shape\n");
    if (sink == 42) {
        std::printf("\n");
    }
}

// 30 diggers wandering over a 40 × 40 map for 1,000 steps, carving both layers each step;
// holes refill after 5 s (250 steps). Geometry only: no bodies, no collision shapes.
void StepFigures() {
    constexpr int kDiggers = 30;
    constexpr int kSteps = 1000;
    constexpr float kDt = 0.02f;
    constexpr int kRefillSteps = 250;
    game::TerrainSettings settings;
    settings.XCnt = 40;
    settings.ZCnt = 40;
    settings.SimplifyEpsilonPercent = 1;
    TerrainGeometry top;
    TerrainGeometry mid;
    top.Gen(settings);
    mid.Gen(settings);

    std::mt19937 rng(7);
    std::uniform_real_distribution<float> pos(2.0f, 38.0f);
    std::uniform_real_distribution<float> turn(-0.3f, 0.3f);
    struct Digger {
        DigShape shape;
        glm::vec2 at;
        float heading;
    };
    std::vector<Digger> diggers(kDiggers);
    for (Digger& d : diggers) {
        d.shape.DigRadius = 0.4f;
        d.at = {pos(rng), pos(rng)};
        d.heading = pos(rng);
    }
    std::vector<std::vector<int>> refillAt(kSteps + kRefillSteps + 1);
    std::vector<double> stepMs;
    std::vector<int> carved;
    std::vector<int> rebuilt;
    size_t rebuiltTotal = 0;
    for (int step = 0; step < kSteps; ++step) {
        const auto t0 = Clock::now();
        for (int index : refillAt[step]) {
            top.Refill(index);
            mid.Refill(index);
        }
        for (Digger& d : diggers) {
            d.heading += turn(rng);
            const glm::vec2 next =
                d.at + glm::vec2(std::cos(d.heading), std::sin(d.heading)) * (4.0f * kDt);
            if (next.x < 1 || next.x > 39 || next.y < 1 || next.y > 39) {
                d.heading += 3.14159f;
                continue;
            }
            DigShape& s = d.shape;
            if (s.MoveFlagValue() == DigShape::Fresh) {
                s.SetMoveFlag(DigShape::Disc);
                s.SetCurrentDigPos(next);
                s.BuildVertices(next);
                s.SetPreviousDigPos(next);
            } else {
                s.SetMoveFlag(DigShape::Capsule);
                s.SetCurrentDigPos(next);
                if (glm::length(next - s.PreviousDigPos()) <= 0.2f) {
                    d.at = next;
                    continue;
                }
                s.BuildVertices(s.PreviousDigPos(), next);
            }
            carved.clear();
            top.ExecuteClip(s, 0, 1, 5.0f, carved);
            for (int index : carved) {
                if (top.At(index).BeginCarveCycle()) {
                    refillAt[step + kRefillSteps].push_back(index);
                }
            }
            carved.clear();
            mid.ExecuteClip(s, 0, 1, 5.0f, carved);
            s.SetPreviousDigPos(next);
            d.at = next;
        }
        rebuilt.clear();
        top.RebuildDirty(rebuilt);
        mid.RebuildDirty(rebuilt);
        rebuiltTotal += rebuilt.size();
        stepMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    std::printf("geometry_step_ms_median=%.3f\n", Median(stepMs));
    std::printf("geometry_step_ms_p99=%.3f\n", Percentile(stepMs, 0.99));
    std::printf("geometry_blocks_rebuilt_per_step=%.2f\n",
                static_cast<double>(rebuiltTotal) / kSteps);
}

}  // namespace

int main() {
    BlockFigures();
    StepFigures();
    return 0;
}
