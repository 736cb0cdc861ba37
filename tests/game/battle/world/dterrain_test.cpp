// A real headless battle's terrain against geometry worked out here, with Clipper alone: every
// carve is recorded as it is made (the shape and the blocks it reached), and at the end each
// block's outline must be its born square minus the union of the shapes that reached it since
// its last refill, up to what thinning may move; partly carved blocks read as holes, and no
// outline leaves its block.
#include "game/battle/world/DTerrain.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <system_error>
#include <vector>

#include "game/battle/world/MapRoot.h"
#include "game/scenes/HeadlessSession.h"

namespace game {
namespace {

using ClipperLib::Path;
using ClipperLib::Paths;

double AreaOf(const Paths& paths) {
    double area = 0;
    for (const Path& p : paths) {
        area += ClipperLib::Area(p);  // holes count negative
    }
    return area;
}

Paths Clip(const Paths& subject, const Paths& clip, ClipperLib::ClipType type) {
    Paths out;
    if (subject.empty() && clip.empty()) {
        return out;  // Clipper answers failure when given nothing at all
    }
    ClipperLib::Clipper c;
    c.AddPaths(subject, ClipperLib::ptSubject, true);
    c.AddPaths(clip, ClipperLib::ptClip, true);
    EXPECT_TRUE(c.Execute(type, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero));
    return out;
}

Path Square(int64_t x0, int64_t z0, int64_t size) {
    return {{x0, z0 + size}, {x0, z0}, {x0 + size, z0}, {x0 + size, z0 + size}};
}

// Length of the outline's edges that do not lie along the block's sides: where carving and
// thinning can move it.
double InnerLength(const Paths& paths, int64_t x0, int64_t z0, int64_t size) {
    double length = 0;
    for (const Path& p : paths) {
        for (size_t i = 0; i < p.size(); ++i) {
            const auto& a = p[i];
            const auto& b = p[(i + 1) % p.size()];
            const bool alongSide = (a.X == b.X && (a.X == x0 || a.X == x0 + size)) ||
                                   (a.Y == b.Y && (a.Y == z0 || a.Y == z0 + size));
            if (!alongSide) {
                length += std::hypot(double(b.X - a.X), double(b.Y - a.Y));
            }
        }
    }
    return length;
}

// Records the battle's carves and refills, per layer and block: the shapes (counter-clockwise)
// that reached the block since its last refill.
class CarveLog : public TerrainWatcher {
public:
    void OnCarve(const DTerrain& layer, const Polygon& shape,
                 std::span<const int> blocks) override {
        Layer& l = For(layer);
        Path ccw = shape;
        if (!ClipperLib::Orientation(ccw)) {
            ClipperLib::ReversePath(ccw);
        }
        ++l.Carves;
        // A block whose square the shape overlaps with any area must be among those reached,
        // or a hole would be cut that nobody owns and nothing refills.
        const auto& g = layer.Geometry();
        const int64_t s = g.BlockSizeScaled();
        const ClipperLib::IntRect box = BoundingBox(ccw);
        const int xCnt = g.Settings().XCnt, zCnt = g.Settings().ZCnt;
        for (int x = std::max<int64_t>(0, box.left / s);
             x <= std::min<int64_t>(xCnt - 1, box.right / s); ++x) {
            for (int z = std::max<int64_t>(0, box.top / s);
                 z <= std::min<int64_t>(zCnt - 1, box.bottom / s); ++z) {
                const int index = x + z * xCnt;
                if (std::find(blocks.begin(), blocks.end(), index) != blocks.end()) {
                    continue;
                }
                const double overlap =
                    AreaOf(Clip({Square(x * s, z * s, s)}, {ccw}, ClipperLib::ctIntersection));
                // A sliver of a few units squared is a shared edge, not ground taken.
                EXPECT_LT(overlap, 1e-6 * double(s) * double(s))
                    << "block " << x << "," << z << " was cut but not reached";
                l.Unreached += overlap > 0 ? 1 : 0;
            }
        }
        for (const int index : blocks) {
            l.Since[static_cast<size_t>(index)].push_back(ccw);
        }
    }
    void OnRefill(const DTerrain& layer, int index) override {
        Layer& l = For(layer);
        l.Since[static_cast<size_t>(index)].clear();
        ++l.Refills;
    }

    struct Layer {
        std::vector<Paths> Since;
        long long Carves = 0;
        long long Refills = 0;
        int Unreached = 0;
    };
    std::map<const DTerrain*, Layer> Layers;

private:
    Layer& For(const DTerrain& layer) {
        Layer& l = Layers[&layer];
        l.Since.resize(static_cast<size_t>(layer.BlockCount()));
        return l;
    }
};

struct Figures {
    int Blocks = 0;
    int Carved = 0;           // blocks with shapes since their last refill
    int PartlyLeft = 0;       // blocks holding less than their full area
    double MaxAreaError = 0;  // |actual - expected| over the tolerance, worst block
    double MaxXorError = 0;   // area of the symmetric difference over the tolerance
};

// The checks on one layer at the battle's end.
void CheckLayer(const DTerrain& layer, const CarveLog::Layer& log, const MapRoot& map, Figures& f) {
    const TerrainGeometry& g = layer.Geometry();
    const int64_t s = g.BlockSizeScaled();
    const double full = double(s) * double(s);
    // Thinning drops a point only within epsilon of the chord of the points it keeps, so one
    // rebuild moves the outline's inner edges by at most epsilon: the area by at most epsilon
    // times their length. A block is thinned again after each carve that changed it, but each
    // carve also takes away most of what the last thinning moved: over fifteen battles the
    // worst block's difference reached 1.2 passes' worth. Two are allowed (the test prints
    // the worst as a share of that).
    const double epsilon = double(g.Epsilon());
    const int xCnt = g.Settings().XCnt;
    for (int index = 0; index < g.BlockCount(); ++index) {
        const int x = index % xCnt, z = index / xCnt;
        const Paths& shapes = log.Since[static_cast<size_t>(index)];
        const Paths born = {Square(x * s, z * s, s)};
        const Paths expected = shapes.empty() ? born : Clip(born, shapes, ClipperLib::ctDifference);
        const PolygonList& actual = g.At(index).Polygons();
        const BlockGeometry& book = g.Bookkeeping(index);
        ++f.Blocks;
        f.Carved += shapes.empty() ? 0 : 1;
        // Carved since the last refill exactly when the block waits for its refill.
        EXPECT_EQ(!shapes.empty(), book.IsWaitingFill()) << "block " << x << "," << z;
        for (const Polygon& p : actual) {
            for (const IntPoint& pt : p) {
                ASSERT_TRUE(pt.X >= x * s && pt.X <= (x + 1) * s && pt.Y >= z * s &&
                            pt.Y <= (z + 1) * s)
                    << "block " << x << "," << z << " has a point outside it";
            }
        }
        const double areaActual = AreaOf(actual);
        const double areaExpected = AreaOf(expected);
        const double tolerance = 2 * epsilon *
                                     std::max(InnerLength(expected, x * s, z * s, s),
                                              InnerLength(actual, x * s, z * s, s)) +
                                 1e-6 * full;
        const double areaError = std::fabs(areaActual - areaExpected);
        const double xorError = AreaOf(Clip(actual, expected, ClipperLib::ctXor));
        EXPECT_LE(areaError, tolerance) << "block " << x << "," << z;
        EXPECT_LE(xorError, tolerance) << "block " << x << "," << z;
        f.MaxAreaError = std::max(f.MaxAreaError, areaError / tolerance);
        f.MaxXorError = std::max(f.MaxXorError, xorError / tolerance);
        if (areaActual < full * (1 - 1e-9)) {
            ++f.PartlyLeft;
            EXPECT_EQ(map.HoleFlag(z, x), 0) << "block " << x << "," << z << " is no hole";
            EXPECT_GE(book.CurHoleOwnerPId, 0) << "block " << x << "," << z << " has no owner";
        }
    }
}

TEST(DTerrain, OutlinesOfARealBattleMatchTheirCarvesRecomputedWithClipper) {
    namespace fs = std::filesystem;
    std::string folder = (fs::temp_directory_path() / "valdrix_carves_XXXXXX").string();
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    CarveLog log;
    HeadlessConfig config;
    config.Seed = 5;
    config.DataDir = folder;
    config.HardLevel = 20;         // the most diggers
    config.BattleSeconds = 25.0f;  // long enough for refills to come round
    config.Watcher = &log;
    Figures figures;
    bool checked = false;
    const HeadlessResult result = RunHeadlessBattles(config, [&](const BattleReport&) {
        // The battle has just ended; its map is still there.
        const MapRoot* map = MapRoot::Instance();
        ASSERT_NE(map, nullptr);
        for (const DTerrain* layer : {map->TopLayer.Get(), map->MidLayer.Get()}) {
            ASSERT_NE(layer, nullptr);
            ASSERT_TRUE(log.Layers.count(layer)) << "no carve was recorded";
            CheckLayer(*layer, log.Layers.at(layer), *map, figures);
        }
        checked = true;
    });
    std::error_code ec;
    fs::remove_all(folder, ec);
    ASSERT_TRUE(result.Ok) << result.Error;
    ASSERT_TRUE(checked);
    long long carves = 0, refills = 0;
    for (const auto& [layer, l] : log.Layers) {
        carves += l.Carves;
        refills += l.Refills;
    }
    // The battle must have carved, refilled and left partly carved blocks to check.
    EXPECT_GT(carves, 1000);
    EXPECT_GT(refills, 50);
    EXPECT_GT(figures.Carved, 50);
    EXPECT_GT(figures.PartlyLeft, 50);
    std::printf(
        "terrain blocks=%d carved=%d partly_left=%d carves=%lld refills=%lld "
        "worst_area_error_of_tolerance=%.3f worst_xor_of_tolerance=%.3f\n",
        figures.Blocks, figures.Carved, figures.PartlyLeft, carves, refills, figures.MaxAreaError,
        figures.MaxXorError);
}

}  // namespace
}  // namespace game
