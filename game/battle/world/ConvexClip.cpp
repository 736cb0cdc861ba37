// Convex carving shape tests: separating axes for edges, a winding count for containment.
#include "game/battle/world/ConvexClip.h"

#include <algorithm>

namespace game {

namespace {

// (b − a) × (c − a); exact for coordinates within ConvexClip::CoordinateLimit.
int64_t Cross(const IntPoint& a, const IntPoint& b, const IntPoint& c) {
    return (b.X - a.X) * (c.Y - a.Y) - (b.Y - a.Y) * (c.X - a.X);
}

bool Within(int64_t v) {
    return v >= -ConvexClip::CoordinateLimit && v <= ConvexClip::CoordinateLimit;
}

bool BoxWithin(const ClipperLib::IntRect& box) {
    return Within(box.left) && Within(box.right) && Within(box.top) && Within(box.bottom);
}

// Counts sign changes of a cyclic sequence fed one value at a time, zeros skipped.
struct SignChanges {
    int Count = 0;
    int First = 0;
    int Last = 0;

    void Add(int64_t v) {
        const int s = (v > 0) - (v < 0);
        if (s == 0) {
            return;
        }
        if (First == 0) {
            First = s;
        } else if (s != Last) {
            ++Count;
        }
        Last = s;
    }
    int Total() const { return Count + (First != 0 && Last != First ? 1 : 0); }
};

}  // namespace

bool ConvexClip::Prepare(const Polygon& counterClockwise) {
    _ready = false;
    _points.clear();
    for (const IntPoint& p : counterClockwise) {
        if (!Within(p.X) || !Within(p.Y)) {
            return false;
        }
        if (_points.empty() || !(p == _points.back())) {
            _points.push_back(p);
        }
    }
    while (_points.size() > 1 && _points.front() == _points.back()) {
        _points.pop_back();
    }
    const size_t n = _points.size();
    if (n < 3) {
        return false;
    }
    // Every corner turns left or runs straight on (never back), and the edge directions go
    // round once: a convex outline that does not wind twice.
    SignChanges dx;
    SignChanges dy;
    bool turns = false;
    for (size_t i = 0; i < n; ++i) {
        const IntPoint& a = _points[i];
        const IntPoint& b = _points[(i + 1) % n];
        const IntPoint& c = _points[(i + 2) % n];
        const int64_t cross = Cross(a, b, c);
        if (cross < 0) {
            return false;
        }
        if (cross == 0 && (b.X - a.X) * (c.X - b.X) + (b.Y - a.Y) * (c.Y - b.Y) < 0) {
            return false;  // a spike folding back on itself
        }
        turns = turns || cross > 0;
        dx.Add(b.X - a.X);
        dy.Add(b.Y - a.Y);
    }
    if (!turns || dx.Total() > 2 || dy.Total() > 2) {
        return false;
    }
    // Three times the centroid of a fan triangle with area: strictly inside the shape.
    bool found = false;
    for (size_t k = 1; k + 1 < n && !found; ++k) {
        if (Cross(_points[0], _points[k], _points[k + 1]) > 0) {
            _inner3 = IntPoint(_points[0].X + _points[k].X + _points[k + 1].X,
                               _points[0].Y + _points[k].Y + _points[k + 1].Y);
            found = true;
        }
    }
    if (!found) {
        return false;
    }
    _box = BoundingBox(_points);
    _ready = true;
    return true;
}

void ConvexClip::TrimToRows(const ClipperLib::IntRect& groundBox, Polygon& out) const {
    // 1 above the rows, 2 below, 0 within.
    auto side = [&](const IntPoint& p) {
        return p.Y < groundBox.top ? 1 : (p.Y > groundBox.bottom ? 2 : 0);
    };
    // A corner goes when it and both its neighbours lie beyond on the same side: its chord
    // does too. Neighbours are looked at as they were, so the chords join corners that stay;
    // a run above and a run below never share a corner, so one pass serves both.
    const size_t n = _points.size();
    out.clear();
    int prev = side(_points[n - 1]);
    int here = side(_points[0]);
    const int first = here;
    for (size_t i = 0; i < n; ++i) {
        const int next = i + 1 < n ? side(_points[i + 1]) : first;
        if (here == 0 || prev != here || next != here) {
            out.push_back(_points[i]);
        }
        prev = here;
        here = next;
    }
    if (out.size() < 3) {
        out.assign(_points.begin(), _points.end());
    }
}

bool ConvexClip::Contains(const IntPoint& p) const {
    const size_t n = _points.size();
    for (size_t i = 0; i < n; ++i) {
        if (Cross(_points[i], _points[(i + 1) % n], p) < 0) {
            return false;
        }
    }
    return true;
}

bool ConvexClip::SegmentMeetsInside(const IntPoint& a, const IntPoint& b) const {
    // Separating axes of a segment and a convex polygon: the polygon's edge normals and the
    // segment's own normal. Touching counts as apart: only the open inside removes ground.
    if (std::max(a.X, b.X) <= _box.left || std::min(a.X, b.X) >= _box.right ||
        std::max(a.Y, b.Y) <= _box.top || std::min(a.Y, b.Y) >= _box.bottom) {
        return false;
    }
    const size_t n = _points.size();
    for (size_t i = 0; i < n; ++i) {
        const IntPoint& p = _points[i];
        const IntPoint& q = _points[(i + 1) % n];
        if (Cross(p, q, a) <= 0 && Cross(p, q, b) <= 0) {
            return false;
        }
    }
    if (a == b) {
        return true;  // a point strictly inside every edge
    }
    bool left = false;
    bool right = false;
    for (const IntPoint& p : _points) {
        const int64_t side = Cross(a, b, p);
        left = left || side > 0;
        right = right || side < 0;
    }
    return left && right;
}

bool ConvexClip::InnerPointInGround(const PolygonList& ground) const {
    // Winding number of the inner point, with the outlines scaled by three to match it; 128-bit
    // products because the scaled coordinates no longer fit the 64-bit bound.
    const __int128 qx = _inner3.X;
    const __int128 qy = _inner3.Y;
    int winding = 0;
    for (const Polygon& poly : ground) {
        const size_t n = poly.size();
        for (size_t i = 0; i < n; ++i) {
            const __int128 ux = static_cast<__int128>(poly[i].X) * 3;
            const __int128 uy = static_cast<__int128>(poly[i].Y) * 3;
            const __int128 vx = static_cast<__int128>(poly[(i + 1) % n].X) * 3;
            const __int128 vy = static_cast<__int128>(poly[(i + 1) % n].Y) * 3;
            const __int128 side = (vx - ux) * (qy - uy) - (vy - uy) * (qx - ux);
            if (uy <= qy) {
                if (vy > qy && side > 0) {
                    ++winding;
                }
            } else if (vy <= qy && side < 0) {
                --winding;
            }
        }
    }
    return winding != 0;
}

ConvexClip::Relation ConvexClip::Against(const PolygonList& ground,
                                         const ClipperLib::IntRect& groundBox) const {
    if (!_ready || !BoxWithin(groundBox)) {
        return Relation::Overlaps;
    }
    if (ground.empty() || groundBox.right <= _box.left || groundBox.left >= _box.right ||
        groundBox.bottom <= _box.top || groundBox.top >= _box.bottom) {
        return Relation::Apart;
    }
    // The ground lies within the hull of its points, so all points in the shape cover it.
    if (groundBox.left >= _box.left && groundBox.right <= _box.right && groundBox.top >= _box.top &&
        groundBox.bottom <= _box.bottom) {
        bool all = true;
        for (const Polygon& poly : ground) {
            for (const IntPoint& p : poly) {
                if (!Contains(p)) {
                    all = false;
                    break;
                }
            }
            if (!all) {
                break;
            }
        }
        if (all) {
            return Relation::Covers;
        }
    }
    for (const Polygon& poly : ground) {
        const size_t n = poly.size();
        for (size_t i = 0; i < n; ++i) {
            if (SegmentMeetsInside(poly[i], poly[(i + 1) % n])) {
                return Relation::Overlaps;
            }
        }
    }
    // No edge of the ground enters the shape, so the shape's inside lies wholly in the ground
    // or wholly outside it; one inner point tells which.
    return InnerPointInGround(ground) ? Relation::Overlaps : Relation::Apart;
}

}  // namespace game
