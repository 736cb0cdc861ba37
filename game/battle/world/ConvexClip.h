// Exact answers, in integer arithmetic, to "does this convex carving shape remove anything from
// this outline, or all of it?", so most carves that change nothing never reach the clipper.
#pragma once

#include <cstdint>
#include <vector>

#include "game/battle/world/VectorEx.h"

namespace game {

class ConvexClip {
public:
    enum class Relation {
        Apart,     // the shape's inside meets none of the ground: the difference removes nothing
        Covers,    // every point of the ground lies in the shape: nothing is left
        Overlaps,  // anything else (or no exact answer): the clipper decides
    };

    // Takes a counter-clockwise outline. False, leaving the shape unusable, when the outline is
    // not strictly convex-and-simple with positive area (after dropping repeated points), or
    // when its coordinates are too large for exact 64-bit tests.
    bool Prepare(const Polygon& counterClockwise);
    bool Ready() const { return _ready; }

    // Relation of the prepared shape to the non-zero-filled ground of `ground`, whose bounding
    // box is `groundBox`. Without a prepared shape the answer is Overlaps.
    Relation Against(const PolygonList& ground, const ClipperLib::IntRect& groundBox) const;

    // The prepared shape for differencing with ground whose bounding box is `groundBox`: runs of
    // corners lying wholly above or wholly below the ground's rows are replaced by their chord.
    // The clipper sweeps along y, and those corners only add sweep lines where there is no
    // ground, so its result is the same to the last point with fewer edges to sweep. Corners
    // beside the ground's columns stay: dropping them would move sweep lines through the
    // ground, where intersection rounding could then differ.
    void TrimToRows(const ClipperLib::IntRect& groundBox, Polygon& out) const;

    // Coordinates beyond this magnitude get no exact answer (cross products stay in int64).
    static constexpr int64_t CoordinateLimit = INT64_C(1) << 29;

private:
    bool SegmentMeetsInside(const IntPoint& a, const IntPoint& b) const;
    bool Contains(const IntPoint& p) const;  // closed shape
    // Non-zero winding of the ground around the shape's inner point.
    bool InnerPointInGround(const PolygonList& ground) const;

    std::vector<IntPoint> _points;  // counter-clockwise, no repeats
    ClipperLib::IntRect _box{0, 0, 0, 0};
    IntPoint _inner3;  // three times a point strictly inside the shape
    bool _ready = false;
};

}  // namespace game
