// Terrain carving figures, printed as name=value lines: the cost of one block's polygon
// difference alone, of the whole block rebuild around it, and of a carving step of many
// diggers on a large map.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Template.h"
#include "game/battle/match/MapTemplates.h"
#include "game/battle/world/ConvexClip.h"
#include "game/battle/world/DBlock.h"
#include "game/battle/world/DTerrain.h"
#include "game/battle/world/DTrackUnit.h"
#include "game/battle/world/DigPlayer.h"
#include "game/battle/world/DigShape.h"
#include "game/battle/world/MapDigPath.h"
#include "game/battle/world/MapRoot.h"
#include "game/battle/world/TerrainGeometry.h"
#include "game/config/BattleCfgSet.h"

namespace {

using Clock = std::chrono::steady_clock;
using game::BlockGeometry;
using game::DigShape;
using game::TerrainGeometry;

// Measures terrain carving at three scales. BlockFigures prepares one bitten block and times the
// polygon difference by itself, then the same cut with outline, mesh and collider. StepFigures
// moves 30 diggers over two bare TerrainGeometry layers and queues refills by step number.
// PhysicsStepFigures runs DiggerSteps twice on an authored map inside the engine, without and with
// carving, so the two sets of figures show what carving adds. The random generators have fixed
// seeds, so both runs start from the same positions.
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

// Runs one complete carve: the shape gets its end points and outline first, because ExecuteClip
// reads the shape, and RebuildDirty then brings the blocks up to date before the next bite. The
// two index lists are required outputs that nobody needs here.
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
    settings.SimplifyEpsilonPercent = 1.5f;  // as the authored maps
    TerrainGeometry terrain;
    terrain.Gen(settings);
    // Bites along every side of block (4, 4), as left by diggers passing close by.
    DigShape shape;
    shape.DigRadius = 0.12f;
    const glm::vec2 bites[] = {{4.0f, 4.25f}, {4.0f, 4.7f}, {5.0f, 4.4f},
                               {4.3f, 4.0f},  {4.8f, 4.0f}, {4.5f, 5.0f}};
    for (const glm::vec2 c : bites) {
        // Each bite is a capsule only 0.01 long, so with radius 0.12 it is nearly a disc around
        // the listed point.
        Carve(terrain, shape, c, c + glm::vec2(0.01f, 0.0f));
    }
    // A reference into the terrain, not a copy. The terrain is not carved again after this, so the
    // block stays the same starting state for every measured cut.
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
    // The outline must not run with negative signed area, so such a ring is reversed. This comes
    // before Prepare and the box, so that ConvexClip and the timed cuts all work on the same point
    // order.
    if (game::SignedArea2(clip) < 0) {
        std::reverse(clip.begin(), clip.end());
    }
    // The terrain carves with the shape's exact tests at hand, as here.
    game::ConvexClip convex;
    convex.Prepare(clip);
    // Starts inside out, with the largest values as minimum and the smallest as maximum, so the
    // first point sets all four sides. Here top is the smallest Y and bottom the largest.
    ClipperLib::IntRect box{INT64_MAX, INT64_MAX, INT64_MIN, INT64_MIN};
    for (const auto& p : clip) {
        box.left = std::min(box.left, p.X);
        box.right = std::max(box.right, p.X);
        box.top = std::min(box.top, p.Y);
        box.bottom = std::max(box.bottom, p.Y);
    }
    // Each entry is the side of a neighbour that faces block (4, 4): the block at x 3 gives its
    // upper x side, the one at x 5 its lower. RebuildMesh takes them in this order, lower before
    // upper and x before z.
    const std::array<const game::SideCover*, 4> neighbours{
        &terrain.Block(3, 4)->Cover(game::BlockSide::XUpper),
        &terrain.Block(5, 4)->Cover(game::BlockSide::XLower),
        &terrain.Block(4, 3)->Cover(game::BlockSide::ZUpper),
        &terrain.Block(4, 5)->Cover(game::BlockSide::ZLower)};

    // The collision side: one static mesh body that takes each rebuilt mesh.
    engine::EngineOptions options;
    engine::Engine engine(std::move(options));
    engine::PhysicsSystem physics(engine);
    engine::GameObject* holder = engine::GameObject::Create("DBlock");
    engine::MeshCollider* collider = holder->AddComponent<engine::MeshCollider>();
    std::vector<uint32_t> indices;

    constexpr int kCopies = 2000;
    constexpr int kRounds = 7;
    ClipperLib::Clipper clipper;
    std::vector<double> clipperUs;
    std::vector<double> rebuildUs;
    std::vector<double> geometryUs;
    std::vector<double> collisionUs;
    size_t triangles = 0;
    size_t sink = 0;
    for (int round = 0; round < kRounds; ++round) {
        {
            const auto t0 = Clock::now();
            for (int i = 0; i < kCopies; ++i) {
                // The output list is new for every cut, so its allocations count in the figure.
                // Clear drops the paths of the cut before, which would otherwise be added to this
                // one.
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
                b.Carve(clip, box, clipper, &convex);
                b.RebuildOutline();
                b.RebuildMesh(neighbours);
                // Puts the uncut block back, so the timed pass makes the same cut as this untimed
                // one. Without it the timed carve would meet ground that is already gone.
                b = base;
            }
            const auto t0 = Clock::now();
            for (BlockGeometry& b : copies) {
                b.Carve(clip, box, clipper, &convex);
                b.RebuildOutline();
                b.RebuildMesh(neighbours);
                sink += b.Mesh().Triangles.size();
            }
            const auto t1 = Clock::now();
            // Colliders are fed in a second pass, after the geometry of all copies is done, so
            // that t1 separates the two costs. One collider takes the 2,000 meshes in turn, and
            // the copy into indices counts as collision time.
            for (BlockGeometry& b : copies) {
                indices.assign(b.Mesh().Triangles.begin(), b.Mesh().Triangles.end());
                collider->SetMesh(b.Mesh().Vertices, indices);
            }
            const auto t2 = Clock::now();
            geometryUs.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count() /
                                 kCopies);
            collisionUs.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count() /
                                  kCopies);
            rebuildUs.push_back(std::chrono::duration<double, std::micro>(t2 - t0).count() /
                                kCopies);
            // The index list holds three entries per triangle. All copies had the same cut, so the
            // first one stands for the rest.
            triangles = copies.front().Mesh().Triangles.size() / 3;
        }
    }
    // Each median is taken over seven rounds by itself, so the geometry and collision figures need
    // not add up exactly to the block rebuild figure, although they do within a single round.
    const double c = Median(clipperUs);
    const double r = Median(rebuildUs);
    std::printf("block_outline_points=%zu\n", points);
    std::printf("clip_points=%zu\n", clip.size());
    std::printf("clipper_only_us=%.2f\n", c);
    std::printf("block_rebuild_us=%.2f\n", r);
    std::printf("rebuild_ratio=%.2f\n", r / c);
    std::printf("geometry_rebuild_us=%.2f\n", Median(geometryUs));
    std::printf("collision_rebuild_us=%.2f\n", Median(collisionUs));
    std::printf("block_triangles=%zu\n", triangles);
    std::printf("# block_rebuild_us: difference, thinning, top face, walls, collision mesh\n");
    // Reading the sum makes the results of the timed loops count as used, so the work cannot be
    // optimized away.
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
    settings.SimplifyEpsilonPercent = 1.5f;  // as the authored maps
    TerrainGeometry top;
    TerrainGeometry mid;
    mid.Gen(settings);
    // As on the map: nothing collides with the top layer, so its meshes wait until drawn.
    settings.MeshOnDemand = true;
    top.Gen(settings);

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
        // The position range serves as an angle in radians here: 2 to 38 covers several full
        // turns, and the sine and cosine below do not care which one.
        d.heading = pos(rng);
    }
    // Slot n lists the blocks to refill at the start of step n. The last carve, at step 999,
    // writes slot 1,249, which the size of 1,251 covers; slots from 1,000 on are filled but never
    // run.
    std::vector<std::vector<int>> refillAt(kSteps + kRefillSteps + 1);
    std::vector<double> stepMs;
    std::vector<int> carved;
    std::vector<int> rebuilt;
    size_t rebuiltTotal = 0;
    for (int step = 0; step < kSteps; ++step) {
        const auto t0 = Clock::now();
        // Refills come before this step's carving, so a block that is due is whole again when a
        // digger cuts into it in the same step. Both layers are refilled from the one list.
        for (int index : refillAt[step]) {
            top.Refill(index);
            mid.Refill(index);
        }
        for (Digger& d : diggers) {
            d.heading += turn(rng);
            const glm::vec2 next =
                d.at + glm::vec2(std::cos(d.heading), std::sin(d.heading)) * (4.0f * kDt);
            // A digger about to leave the 1 to 39 area turns half round and stays where it is for
            // this step; nothing is carved.
            if (next.x < 1 || next.x > 39 || next.y < 1 || next.y > 39) {
                d.heading += 3.14159f;
                continue;
            }
            DigShape& s = d.shape;
            // The first move has no previous point to stretch a capsule from, so it cuts a disc
            // and records its centre. Every later move takes the other branch.
            if (s.MoveFlagValue() == DigShape::Fresh) {
                s.SetMoveFlag(DigShape::Disc);
                s.SetCurrentDigPos(next);
                s.BuildVertices(next);
                s.SetPreviousDigPos(next);
            } else {
                s.SetMoveFlag(DigShape::Capsule);
                s.SetCurrentDigPos(next);
                // Short moves add up before they are carved: the position advances, but the
                // previous dig point stays, so the distance keeps growing. On a straight path it
                // reads 0.08, 0.16, then 0.24, and the third step carves the whole stretch.
                if (glm::length(next - s.PreviousDigPos()) <= 0.2f) {
                    d.at = next;
                    continue;
                }
                s.BuildVertices(s.PreviousDigPos(), next);
            }
            carved.clear();
            top.ExecuteClip(s, 0, 1, 5.0f, carved);
            for (int index : carved) {
                // A refill is queued only when BeginCarveCycle returns true, not for every carve
                // that touches the block. The top layer alone decides this; the list from the
                // middle layer's carve is not read.
                if (top.At(index).BeginCarveCycle()) {
                    refillAt[step + kRefillSteps].push_back(index);
                }
            }
            carved.clear();
            mid.ExecuteClip(s, 0, 1, 5.0f, carved);
            // Moves the capsule's start only after both layers are cut, since both use the same
            // outline. The next capsule then begins where this one ended and the trail has no
            // gaps.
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

// Results of one DiggerSteps run: frame times in milliseconds, and block counts averaged over its
// 1,000 steps.
struct StepStats {
    double Median = 0;
    double P99 = 0;
    double RebuiltPerStep = 0;
    double CarvesPerStep = 0;
};

// 30 diggers on the authored 40 × 40 map, on the engine with Bullet, one physics step per
// frame; `carve` off leaves the ground intact for comparison.
StepStats DiggerSteps(bool carve) {
    constexpr int kDiggers = 30;
    constexpr int kSteps = 1000;
    engine::EngineOptions options;
    options.FrameSeconds = 0.02;
    options.Seed = 11;
    engine::Engine engine(std::move(options));
    engine::PhysicsSystem physics(engine);
    // The authored 40 × 40 map: its two layers, trees, bottom, death volumes, track marks.
    engine::GameObject* root = game::BuildMapFromData("Maps/Meadow");
    auto* map = root != nullptr ? root->GetComponent<game::MapRoot>() : nullptr;
    // The start range of 3 to 37 and the edge test in the loop are written for a width of 40, so
    // any other map ends the process instead of giving figures that cannot be compared.
    if (map == nullptr || map->XCnt != 40) {
        std::fprintf(stderr, "bench_world: map \"Maps/Meadow\" is missing or not 40 x 40\n");
        std::exit(1);
    }
    game::DTerrain* top = map->TopLayer.Get();
    game::DTerrain* mid = map->MidLayer.Get();

    game::BattleCfgSet tables;
    tables.ActorAttrCfg.EntryList = {{.LvId = 1,
                                      .Exp = 1000,
                                      .ScaleFactor = 1.0f,
                                      .DigMoveSpeed = 3.0f,
                                      .DigTurnSpeed = 10.0f,
                                      .InHoleMoveSpeed = 1.0f,
                                      .InHoleTurnSpeed = 5.0f,
                                      .DigRadius = 0.4f,
                                      .DigHoleLifeTime = 5.0f,
                                      .TrackRadius = 0.5f,
                                      .TrackRadiusOffset = 0.2f,
                                      .LeftTrackProbability = 20,
                                      .RightTrackProbability = 20}};
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> pos(3.0f, 37.0f);
    std::uniform_real_distribution<float> angle(0.0f, 6.2831853f);
    std::vector<game::DigPlayer*> diggers;
    for (int i = 0; i < kDiggers; ++i) {
        engine::GameObject* o = engine::GameObject::Create("Digger");
        o->GetTransform().SetPosition({pos(rng), 0.0f, pos(rng)});
        auto* rb = o->AddComponent<engine::Rigidbody>();
        rb->SetConstraints(engine::FreezeRotationX | engine::FreezeRotationZ);
        auto* capsule = o->AddComponent<engine::CapsuleCollider>();
        capsule->SetRadius(0.3f);
        capsule->SetHeight(0.9f);
        capsule->SetCenter({0, 0.45f, 0});
        // The dig point trails the body, so a digger does not drop into its own fresh hole.
        engine::GameObject* digPoint = engine::GameObject::Create("DigPoint", o);
        digPoint->GetTransform().SetLocalPosition({0, 0, -0.8f});
        auto* d = o->AddComponent<game::DigPlayer>();
        d->PId = i;
        d->IsRobot = false;
        d->PhysicsBodyCom = rb;
        d->PhyCC = capsule;
        d->Tables = &tables;
        d->DigPointTf = digPoint;
        // This is the one difference between the two runs: without carving, Path stays unset.
        if (carve) {
            d->Path = std::make_unique<game::MapDigPath>();
        }
        d->OnBattleStart(1, "Bench");
        diggers.push_back(d);
    }
    std::vector<float> heading(kDiggers);
    for (float& h : heading) {
        h = angle(rng);
    }
    std::uniform_real_distribution<float> turn(-0.25f, 0.25f);
    std::vector<double> stepMs;
    // Counts taken before the first step are subtracted at the end, so rebuilds made while the map
    // was built are left out.
    const long long rebuiltBefore = top->BlockRebuildCount() + mid->BlockRebuildCount();
    const long long carvesBefore = top->CarveCount();
    for (int step = 0; step < kSteps; ++step) {
        for (int i = 0; i < kDiggers; ++i) {
            const glm::vec3 p = diggers[i]->GetTransform().Position();
            heading[i] += turn(rng);
            glm::vec3 dir{std::cos(heading[i]), 0.0f, std::sin(heading[i])};
            // Near the edge, head back toward the middle.
            if (p.x < 3 || p.x > 37 || p.z < 3 || p.z > 37) {
                // The direction points from the digger to (20, 20). At (38, 20) it is (-18, 0, 0)
                // and the heading becomes π; storing the heading lets later turns continue inward
                // rather than from the old course. Steering is done before t0 and is not timed.
                dir = glm::vec3(20 - p.x, 0, 20 - p.z);
                heading[i] = std::atan2(dir.z, dir.x);
            }
            diggers[i]->UpdateMoveDir(glm::normalize(dir));
        }
        const auto t0 = Clock::now();
        engine.RunFrames(1);
        stepMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    StepStats out;
    out.Median = Median(stepMs);
    out.P99 = Percentile(stepMs, 0.99);
    // Rebuilds are summed over both layers, while the carve count below covers the top layer only,
    // so the two figures are not a direct ratio.
    out.RebuiltPerStep =
        static_cast<double>(top->BlockRebuildCount() + mid->BlockRebuildCount() - rebuiltBefore) /
        kSteps;
    out.CarvesPerStep = static_cast<double>(top->CarveCount() - carvesBefore) / kSteps;
    return out;
}

void PhysicsStepFigures() {
    // Each call creates and destroys its own engine and map, so the carving run starts on intact
    // ground.
    const StepStats intact = DiggerSteps(false);
    const StepStats carving = DiggerSteps(true);
    std::printf("step_ms_median=%.3f\n", carving.Median);
    std::printf("step_ms_p99=%.3f\n", carving.P99);
    std::printf("blocks_rebuilt_per_step=%.2f\n", carving.RebuiltPerStep);
    std::printf("blocks_carved_per_step=%.2f\n", carving.CarvesPerStep);
    std::printf("intact_step_ms_median=%.3f\n", intact.Median);
    std::printf("intact_step_ms_p99=%.3f\n", intact.P99);
}

}  // namespace

int main(int argc, char** argv) {
    engine::SetConsoleLogLevel(spdlog::level::warn);
    // --block-only: just the block figures; --steps-only: just the diggers' carving run.
    if (argc > 1 && std::string(argv[1]) == "--block-only") {
        BlockFigures();
        return 0;
    }
    if (argc > 1 && std::string(argv[1]) == "--steps-only") {
        const StepStats s = DiggerSteps(true);
        std::printf("step_ms_median=%.3f\nstep_ms_p99=%.3f\n", s.Median, s.P99);
        return 0;
    }
    BlockFigures();
    StepFigures();
    PhysicsStepFigures();
    return 0;
}
