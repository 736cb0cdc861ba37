// Ground-plane conversions between float world units and the polygon library's integer
// points, and the normalised line used by outline thinning. Pure maths, no engine state.
#pragma once

#include <polyclipping/clipper.hpp>

#include <cmath>
#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace game {

using IntPoint = ClipperLib::IntPoint;
using Polygon = ClipperLib::Path;
using PolygonList = ClipperLib::Paths;

// Bounding box of points (left/right in x, top/bottom in y), grown to take `p` in.
inline void Extend(ClipperLib::IntRect& box, const IntPoint& p) {
    box.left = p.X < box.left ? p.X : box.left;
    box.right = p.X > box.right ? p.X : box.right;
    box.top = p.Y < box.top ? p.Y : box.top;
    box.bottom = p.Y > box.bottom ? p.Y : box.bottom;
}
// The box of no points is inverted (left > right), so any point's box contains it.
inline ClipperLib::IntRect BoundingBox(const Polygon& polygon) {
    ClipperLib::IntRect box{INT64_MAX, INT64_MAX, INT64_MIN, INT64_MIN};
    for (const IntPoint& p : polygon) {
        Extend(box, p);
    }
    return box;
}
inline ClipperLib::IntRect BoundingBox(const PolygonList& polygons) {
    ClipperLib::IntRect box{INT64_MAX, INT64_MAX, INT64_MIN, INT64_MIN};
    for (const Polygon& polygon : polygons) {
        for (const IntPoint& p : polygon) {
            Extend(box, p);
        }
    }
    return box;
}

namespace VectorEx {

// Integer units per world unit. Integer coordinates keep repeated boolean operations exact.
inline constexpr float Float2Int64 = 100000.0f;

// Multiplies and truncates toward zero. Non-finite or absurdly large values are pinned to a
// finite range: converting them directly would be undefined behaviour, and the polygon
// library rejects coordinates beyond its range by throwing.
inline int64_t ToInt64(float world) {
    constexpr double kLimit = 1e15;
    double v = static_cast<double>(world) * static_cast<double>(Float2Int64);
    if (std::isnan(v)) {
        return 0;
    }
    if (v > kLimit) {
        v = kLimit;
    } else if (v < -kLimit) {
        v = -kLimit;
    }
    return static_cast<int64_t>(v);  // truncation toward zero
}

inline IntPoint ToVector2i(glm::vec2 p) {
    return IntPoint(ToInt64(p.x), ToInt64(p.y));
}

inline glm::vec2 ToVector2f(const IntPoint& p) {
    return {static_cast<float>(static_cast<double>(p.X) / Float2Int64),
            static_cast<float>(static_cast<double>(p.Y) / Float2Int64)};
}

inline glm::vec3 ToVector3fXZ(const IntPoint& p) {
    const glm::vec2 v = ToVector2f(p);
    return {v.x, 0.0f, v.y};
}

inline glm::vec3 ToVector3fXZ(glm::vec2 p) {
    return {p.x, 0.0f, p.y};
}

// The normalised line a·x + b·y + c = 0 through two points.
struct Line {
    float a = 0;
    float b = 0;
    float c = 0;
    float angle = 0;  // direction of p1→p2 in degrees (only from the float constructor)

    Line() = default;

    // Differences are taken in 64-bit integers so long block edges stay exact.
    Line(const IntPoint& p1, const IntPoint& p2) {
        const int64_t dx = p2.X - p1.X;
        const int64_t dy = p2.Y - p1.Y;
        const float len = std::sqrt(
            static_cast<float>(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy));
        if (len > 0) {
            a = static_cast<float>(-static_cast<double>(dy) / len);
            b = static_cast<float>(static_cast<double>(dx) / len);
        }
        c = -(a * static_cast<float>(p1.X) + b * static_cast<float>(p1.Y));
    }

    Line(glm::vec2 p1, glm::vec2 p2) {
        const glm::vec2 d = p2 - p1;
        const float len = std::sqrt(d.x * d.x + d.y * d.y);
        if (len > 0) {
            a = -d.y / len;
            b = d.x / len;
        }
        c = -(a * p1.x + b * p1.y);
        angle = std::atan2(-a, b) * 57.29578f;
    }

    float GetDistance(glm::vec2 p) const { return std::fabs(a * p.x + b * p.y + c); }
    float GetDistance(const IntPoint& p) const {
        return std::fabs(a * static_cast<float>(p.X) + b * static_cast<float>(p.Y) + c);
    }
};

}  // namespace VectorEx

// Twice the signed area of a polygon in integer units² (positive = counter-clockwise with x
// right and z up). Exact for block-sized coordinates; shapes handed in from outside may hold
// any 64-bit values, so the sum is taken in long double rather than risk an overflow.
inline double SignedArea2(const Polygon& poly) {
    const size_t n = poly.size();
    long double sum = 0;
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        sum += static_cast<long double>(poly[j].X) * static_cast<long double>(poly[i].Y) -
               static_cast<long double>(poly[i].X) * static_cast<long double>(poly[j].Y);
    }
    return static_cast<double>(sum);
}

}  // namespace game
