// Thins a block's carved outline (Ramer–Douglas–Peucker that never moves block seams) and
// picks out the outline's edge chains that need side walls. One block at a time.
#pragma once

#include <cstdint>
#include <vector>

#include "game/battle/world/VectorEx.h"

namespace game {

// A wall-bearing run of outline points, in outline order, in world units.
using EdgeChain = std::vector<glm::vec2>;

class Simplify {
public:
    // Tolerance in integer units; 0 keeps every point.
    int64_t Epsilon = 0;
    // Bounds of the block being rebuilt. Sides on the slab's outer edge are pushed one block
    // outward by the caller, so edges along them are not block sides and get walls.
    IntPoint CurrentLowerPoint;
    IntPoint CurrentUpperPoint;

    // Outlines with twice their |area| below this (integer units²; area 1e-6 world units²)
    // or thinner on average than MinThickness (integer units; 2e-4 world units) are slivers:
    // no visible ground, only zero-thickness walls.
    static constexpr double MinArea2 = 2.0 * 1e4;
    static constexpr double MinThickness = 20.0;

    // Returns the thinned outline, or an empty polygon when the input is degenerate (fewer
    // than 3 points, or a sliver). When thinning would make the outline cross itself the
    // input is kept as it is. Wall chains of a returned outline are appended to `outEdges`.
    Polygon Execute(const Polygon& inPolygon, std::vector<EdgeChain>& outEdges) const;

    // Bit 0: on the lower x side, bit 1: upper x, bit 2: lower y, bit 3: upper y.
    int GetMask(const IntPoint& p) const;
    // True when the point lies strictly inside the bounds shrunk by the tolerance.
    bool PointNotLieOnEdges(const IntPoint& p) const;
    // Marks removable points of inPolygon[a..b] in `mask`; counts them in `removeCount`.
    void RamerDouglasPeucker(const Polygon& inPolygon, std::vector<char>& mask, int a, int b,
                             int& removeCount) const;

    // Thins `poly` in place and writes its chains into outEdges[used...], reusing slots;
    // false (nothing written) when the outline is degenerate and must be dropped.
    bool ExecuteInPlace(Polygon& poly, std::vector<EdgeChain>& outEdges, size_t& used) const;
    // The same thinning without the chains (AppendChains gives them later, alike).
    bool ThinInPlace(Polygon& poly) const;

    // Appends the wall chains of an already thinned outline.
    void AppendChains(const Polygon& outline, std::vector<EdgeChain>& outEdges) const;
    // The same into reused slots outEdges[used...]; `used` grows by the chains written.
    void AppendChains(const Polygon& outline, std::vector<EdgeChain>& outEdges, size_t& used) const;
};

// True for fewer than 3 points, near-zero area or near-zero mean thickness.
bool IsSliver(const Polygon& poly);

// True when segments ab and cd share any point (touching and collinear overlap included).
bool SegmentsIntersect(const IntPoint& a, const IntPoint& b, const IntPoint& c, const IntPoint& d);

// True when any edge of `a` shares a point with any edge of `b`.
bool PolygonsTouch(const Polygon& a, const Polygon& b);

// True when two edges of the polygon that are not neighbours share a point. O(n²): meant for
// the short outlines of one block.
bool PolygonSelfIntersects(const Polygon& poly);

// True when an edge of `poly` that was not an edge of its source outline (its endpoints were
// not neighbours there) shares a point with any non-neighbouring edge. `source[k]` is the
// index of poly[k] in the source outline of `sourceCount` points.
bool NewEdgesCross(const Polygon& poly, const std::vector<int>& source, int sourceCount);

}  // namespace game
