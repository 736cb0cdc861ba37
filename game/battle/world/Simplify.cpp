// Outline thinning and wall-chain extraction for block rebuilds.
#include "game/battle/world/Simplify.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {

// Coordinates up to this size keep the exact 128-bit orientation test free of overflow.
constexpr int64_t kExactLimit = INT64_C(1) << 61;

// Strict bounds of 2^61 keep each coordinate difference below 2^62, each product below 2^124 and
// their difference below 2^125, which fits a signed 128-bit integer.
bool Small(const IntPoint& p) {
    return p.X > -kExactLimit && p.X < kExactLimit && p.Y > -kExactLimit && p.Y < kExactLimit;
}

// Sign of the cross product of ab and ac: 1, -1, or 0 when the three points are collinear. For
// a=(0,0), b=(10,0), c=(5,3) it is 10*3 - 0*5 = 30, so 1.
int Orient(const IntPoint& a, const IntPoint& b, const IntPoint& c) {
    if (Small(a) && Small(b) && Small(c)) {
        const __int128 v = (static_cast<__int128>(b.X) - a.X) * (static_cast<__int128>(c.Y) - a.Y) -
                           (static_cast<__int128>(b.Y) - a.Y) * (static_cast<__int128>(c.X) - a.X);
        return (v > 0) - (v < 0);
    }
    // Floating point cannot overflow here, but it rounds, so collinearity is exact only on the
    // integer path above.
    const long double v =
        (static_cast<long double>(b.X) - a.X) * (static_cast<long double>(c.Y) - a.Y) -
        (static_cast<long double>(b.Y) - a.Y) * (static_cast<long double>(c.X) - a.X);
    return (v > 0) - (v < 0);
}

// Only a bounding-box test, so it is valid only once Orient has returned 0 for p against ab.
bool OnSegment(const IntPoint& a, const IntPoint& b, const IntPoint& p) {
    return std::min(a.X, b.X) <= p.X && p.X <= std::max(a.X, b.X) && std::min(a.Y, b.Y) <= p.Y &&
           p.Y <= std::max(a.Y, b.Y);
}

}  // namespace

bool IsSliver(const Polygon& poly) {
    // Must come first: the loop below starts at size() - 1, which would wrap for an empty outline.
    if (poly.size() < 3) {
        return true;
    }
    const double area2 = std::fabs(SignedArea2(poly));
    // Also protects the division at the end, since an outline with non-zero area has a non-zero
    // perimeter.
    if (area2 < Simplify::MinArea2) {
        return true;
    }
    // Catches long thin strips the area test lets through: 1000 by 10 units gives area2 = 20000,
    // not below MinArea2, but 20000 / 2020 is about 9.9, below MinThickness.
    double perimeter = 0;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const double dx = static_cast<double>(poly[i].X) - static_cast<double>(poly[j].X);
        const double dy = static_cast<double>(poly[i].Y) - static_cast<double>(poly[j].Y);
        perimeter += std::sqrt(dx * dx + dy * dy);
    }
    // Mean thickness: for a strip of width w, twice its area over its perimeter is close to w.
    return area2 / perimeter < Simplify::MinThickness;
}

bool NewEdgesCross(const Polygon& poly, const std::vector<int>& source, int sourceCount) {
    const size_t m = poly.size();
    for (size_t r = 0; r < m; ++r) {
        const size_t r1 = (r + 1) % m;
        // With 4 source points and source = {0, 2, 3}, the edge 0-2 is new and gets tested, while
        // 2-3 and 3-0 (3 + 1 wraps to 0) are skipped.
        if ((source[r] + 1) % sourceCount == source[r1]) {
            continue;  // an edge of the input outline, which does not cross itself
        }
        const IntPoint& a = poly[r];
        const IntPoint& b = poly[r1];
        const int64_t minX = std::min(a.X, b.X);
        const int64_t maxX = std::max(a.X, b.X);
        const int64_t minY = std::min(a.Y, b.Y);
        const int64_t maxY = std::max(a.Y, b.Y);
        for (size_t j = 0; j < m; ++j) {
            const size_t j1 = (j + 1) % m;
            if (j == r || j1 == r || j == r1) {
                continue;  // the edge itself and its two neighbours share endpoints with it
            }
            const IntPoint& c = poly[j];
            const IntPoint& d = poly[j1];
            // Cheap box rejection before the exact test. The comparisons are strict because boxes
            // that merely touch can still hold touching edges.
            if (std::max(c.X, d.X) < minX || std::min(c.X, d.X) > maxX ||
                std::max(c.Y, d.Y) < minY || std::min(c.Y, d.Y) > maxY) {
                continue;
            }
            if (SegmentsIntersect(poly[r], poly[r1], poly[j], poly[j1])) {
                return true;
            }
        }
    }
    return false;
}

bool SegmentsIntersect(const IntPoint& a, const IntPoint& b, const IntPoint& c, const IntPoint& d) {
    const int o1 = Orient(a, b, c);
    const int o2 = Orient(a, b, d);
    const int o3 = Orient(c, d, a);
    const int o4 = Orient(c, d, b);
    // Neither segment has both its ends on one side of the other. An orientation of 0 differs from
    // 1 or -1, so many endpoint contacts are settled here too.
    if (o1 != o2 && o3 != o4) {
        return true;
    }
    // Collinear segments give four zeros and fail the test above, so overlap is decided by
    // position: (0,0)-(10,0) and (5,0)-(15,0) meet because (5,0) lies on the first.
    return (o1 == 0 && OnSegment(a, b, c)) || (o2 == 0 && OnSegment(a, b, d)) ||
           (o3 == 0 && OnSegment(c, d, a)) || (o4 == 0 && OnSegment(c, d, b));
}

// Compares outlines, not areas: a polygon wholly inside another without reaching its edges does
// not touch it.
bool PolygonsTouch(const Polygon& a, const Polygon& b) {
    const ClipperLib::IntRect ra = BoundingBox(a);
    const ClipperLib::IntRect rb = BoundingBox(b);
    if (ra.right < rb.left || rb.right < ra.left || ra.bottom < rb.top || rb.bottom < ra.top) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        const IntPoint& p = a[i];
        const IntPoint& q = a[(i + 1) % a.size()];
        for (size_t j = 0; j < b.size(); ++j) {
            if (SegmentsIntersect(p, q, b[j], b[(j + 1) % b.size()])) {
                return true;
            }
        }
    }
    return false;
}

bool PolygonSelfIntersects(const Polygon& poly) {
    const size_t n = poly.size();
    // In a triangle every pair of edges shares a vertex, so there is nothing to test.
    if (n < 4) {
        return false;
    }
    for (size_t i = 0; i < n; ++i) {
        const IntPoint& a = poly[i];
        const IntPoint& b = poly[(i + 1) % n];
        // Edges i and i+1 share a vertex; so do edge n-1 and edge 0.
        for (size_t j = i + 2; j < n; ++j) {
            if (i == 0 && j == n - 1) {
                continue;
            }
            if (SegmentsIntersect(a, b, poly[j], poly[(j + 1) % n])) {
                return true;
            }
        }
    }
    return false;
}

// Uses exact equality, so a point one unit off a side has no bit for it. A corner carries two
// bits, for example 1 | 4 = 5 at the lower corner. Two consecutive points whose masks share a bit
// span an edge along that side.
int Simplify::GetMask(const IntPoint& p) const {
    int mask = 0;
    if (p.X == CurrentLowerPoint.X) {
        mask |= 1;
    }
    if (p.X == CurrentUpperPoint.X) {
        mask |= 2;
    }
    if (p.Y == CurrentLowerPoint.Y) {
        mask |= 4;
    }
    if (p.Y == CurrentUpperPoint.Y) {
        mask |= 8;
    }
    return mask;
}

// With a lower x of 0 and Epsilon 1500, x = 1500 fails and x = 1501 passes that side. Points
// failing any side are kept by the thinning, which leaves the block seams alone.
bool Simplify::PointNotLieOnEdges(const IntPoint& p) const {
    return p.X - CurrentLowerPoint.X - Epsilon > 0 && p.Y - CurrentLowerPoint.Y - Epsilon > 0 &&
           CurrentUpperPoint.X - p.X - Epsilon > 0 && CurrentUpperPoint.Y - p.Y - Epsilon > 0;
}

// Points a and b are never marked, and removeCount is only added to, so the caller must zero it
// and size the mask to the polygon.
void Simplify::RamerDouglasPeucker(const Polygon& inPolygon, std::vector<char>& mask, int a, int b,
                                   int& removeCount) const {
    if (b - a < 2) {
        return;
    }
    const VectorEx::Line line(inPolygon[a], inPolygon[b]);
    float best = 0;
    int bestIndex = 0;
    for (int k = a + 1; k < b; ++k) {
        const float d = line.GetDistance(inPolygon[k]);
        if (d > best) {
            best = d;
            bestIndex = k;
        }
    }
    // The farthest point becomes an end of both halves, so it survives, and both ranges are
    // shorter than this one, so the recursion ends.
    if (best > static_cast<float>(Epsilon)) {
        RamerDouglasPeucker(inPolygon, mask, a, bestIndex, removeCount);
        RamerDouglasPeucker(inPolygon, mask, bestIndex, b, removeCount);
        return;
    }
    for (int k = a + 1; k < b; ++k) {
        if (!mask[k] && PointNotLieOnEdges(inPolygon[k])) {
            mask[k] = 1;
            ++removeCount;
        }
    }
}

void Simplify::AppendChains(const Polygon& outline, std::vector<EdgeChain>& outEdges) const {
    size_t used = outEdges.size();
    AppendChains(outline, outEdges, used);
    // Drops the unfinished slot that the walk may have opened past the last counted chain.
    outEdges.resize(used);
}

void Simplify::AppendChains(const Polygon& outline, std::vector<EdgeChain>& outEdges,
                            size_t& used) const {
    const size_t m = outline.size();
    if (m == 0) {
        return;
    }
    // Chains are written into reused slots so their buffers survive between rebuilds.
    auto open = [&]() -> EdgeChain& {
        // Growing the vector can move every chain, so a pointer to an earlier slot is stale after
        // this; close() takes a new one at once.
        if (used == outEdges.size()) {
            outEdges.emplace_back();
        }
        EdgeChain& chain = outEdges[used];
        chain.clear();
        return chain;
    };
    EdgeChain* current = &open();
    auto close = [&] {
        // A single point spans no edge, so its slot is emptied and used again without being
        // counted.
        if (current->size() > 1) {
            ++used;
            current = &open();
        } else {
            current->clear();
        }
    };
    int prevMask = GetMask(outline[m - 1]);
    const int firstMask = GetMask(outline[0]);
    for (size_t k = 0; k < m; ++k) {
        const int mask = k == 0 ? firstMask : GetMask(outline[k]);
        // The edge from the previous point runs along a block side and needs no wall, so the chain
        // ends before it. A full square block has masks 9, 5, 6, 10, each sharing a bit with the
        // next, and yields no chain; an outline with all masks 0 yields one chain of m + 1 points.
        if ((prevMask & mask) != 0) {
            close();
        }
        current->push_back(VectorEx::ToVector2f(outline[k]));
        prevMask = mask;
    }
    if ((prevMask & firstMask) != 0) {
        close();
    }
    // Repeats the first point to include the closing edge. A wall run passing through point 0 is
    // therefore split into two chains meeting there.
    current->push_back(VectorEx::ToVector2f(outline[0]));
    if (current->size() > 1) {
        ++used;
    }
}

bool Simplify::ExecuteInPlace(Polygon& poly, std::vector<EdgeChain>& outEdges, size_t& used) const {
    if (!ThinInPlace(poly)) {
        return false;
    }
    AppendChains(poly, outEdges, used);
    return true;
}

bool Simplify::ThinInPlace(Polygon& poly) const {
    const int n = static_cast<int>(poly.size());
    if (IsSliver(poly)) {
        return false;
    }
    int removed = 0;
    // Kept per thread, so the buffer is reused between calls without threads sharing it.
    thread_local std::vector<char> mask;
    if (Epsilon > 0) {
        mask.assign(n, 0);
        // The first and last points are fixed ends here, so they always stay.
        RamerDouglasPeucker(poly, mask, 0, n - 1, removed);
    }
    if (removed > 0) {
        thread_local Polygon result;
        thread_local std::vector<int> source;  // input index of each kept point
        result.clear();
        source.clear();
        for (int k = 0; k < n; ++k) {
            if (!mask[k]) {
                result.push_back(poly[k]);
                source.push_back(k);
            }
        }
        // Thinning across a narrow neck can fold the outline over itself or squash it to a
        // sliver; the outline as carved is still valid, so keep that instead.
        if (!IsSliver(result) && !NewEdgesCross(result, source, n)) {
            // Swapping avoids a copy; the old outline's buffer becomes scratch space that the next
            // use clears.
            poly.swap(result);
        }
    }
    return true;
}

Polygon Simplify::Execute(const Polygon& inPolygon, std::vector<EdgeChain>& outEdges) const {
    Polygon poly = inPolygon;
    size_t used = outEdges.size();
    const bool kept = ExecuteInPlace(poly, outEdges, used);
    // Trims a leftover open slot after success; after a refusal, used still equals the original
    // size and nothing changes.
    outEdges.resize(used);
    return kept ? poly : Polygon{};
}

}  // namespace game
