// Test helpers shared by the terrain layer's and the carve queue's tests: a fixed carve
// shape, discs, outline areas and small fresh grids.
#pragma once

#include <cmath>
#include <glm/common.hpp>
#include <limits>
#include <optional>
#include <utility>

#include "game/battle/world/DigShape.h"
#include "game/battle/world/TerrainGeometry.h"

namespace game::testing_support {

inline constexpr double kUnits = 100000.0;

// A fixed outline that passes the overlap test for the blocks `accept` lets through.
class FixedClip : public game::IClip {
public:
    explicit FixedClip(Polygon outline) : _outline(std::move(outline)) {
        if (_outline.empty()) {
            return;
        }
        _bounds.LowerPoint = glm::vec2(std::numeric_limits<float>::max());
        _bounds.UpperPoint = glm::vec2(std::numeric_limits<float>::lowest());
        for (const IntPoint& p : _outline) {
            const glm::vec2 v = game::VectorEx::ToVector2f(p);
            _bounds.LowerPoint = glm::min(_bounds.LowerPoint, v);
            _bounds.UpperPoint = glm::max(_bounds.UpperPoint, v);
        }
    }
    ClipBounds GetBounds() const override { return _bounds; }
    const Polygon& GetVertices() const override { return _outline; }
    bool CheckBlockOverlapping(glm::vec2 p, float) const override {
        return !Only || (std::floor(p.x) == Only->x && std::floor(p.y) == Only->y);
    }

    ClipBounds _bounds;
    std::optional<glm::vec2> Only;  // when set, only this block passes

private:
    Polygon _outline;
};

inline Polygon Disc(glm::vec2 centre, float radius, int n = 12) {
    game::DigShape shape;
    shape.DigRadius = radius;
    shape.DigSegmentCnt = n;
    shape.BuildVertices(centre);
    return shape.GetVertices();
}

inline double Area(const game::PolygonList& polys) {
    double sum = 0;
    for (const Polygon& p : polys) {
        sum += game::SignedArea2(p) / 2 / (kUnits * kUnits);
    }
    return sum;
}

// A small grid whose outlines are thinned, for layers carved side by side.
inline TerrainSettings ThinnedSixBySix() {
    TerrainSettings s;
    s.XCnt = 6;
    s.ZCnt = 6;
    s.SimplifyEpsilonPercent = 1.5f;
    return s;
}

inline void Fresh(TerrainGeometry& terrain, int x = 10, int z = 10) {
    TerrainSettings s;
    s.XCnt = x;
    s.ZCnt = z;
    terrain.Gen(s);
}

}  // namespace game::testing_support
