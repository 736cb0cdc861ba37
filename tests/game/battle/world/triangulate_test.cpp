/*
 * Checks a polygon triangulator by geometry instead of by fixed index lists, so a different but
 * valid split of the same outline still passes. Generated or hand-written outlines go in
 * clockwise, the triangulator fills a flat list of vertex indices, and ExpectCovers reads that
 * list back as triples whose winding, position and summed area must fit the outline. With y
 * pointing up, clockwise area is negative here, and the helpers, the outlines and the expected
 * sums all rest on that sign. The last two tests cover outlines with holes and index ranges inside
 * a larger mesh.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/battle/world/Triangulate.h"

namespace {

using game::Triangulate;
using P = glm::dvec2;

// Twice the signed area of the triangle: negative for clockwise, zero for collinear points. For
// (0,0), (0,1), (1,0) it is 0*0 - 1*1 = -1, a clockwise triangle of area 0.5.
double Cross(P a, P b, P c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// Even-odd test: a ray runs from p towards larger x and each crossed edge flips the answer. j
// trails i, starting at the last vertex, so the closing edge is included. Comparing both ends with
// the same strict > skips horizontal edges, which also keeps the divisor from being zero. A point
// exactly on the border may get either answer.
bool InsidePolygon(const std::vector<P>& poly, P p) {
    bool in = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        if ((poly[i].y > p.y) != (poly[j].y > p.y) &&
            p.x <
                (poly[j].x - poly[i].x) * (p.y - poly[i].y) / (poly[j].y - poly[i].y) + poly[i].x) {
            in = !in;
        }
    }
    return in;
}

// Every triangle clockwise (or flat), inside the outline, and together exactly its area.
void ExpectCovers(const std::vector<P>& outline, const std::vector<P>& points,
                  const std::vector<int>& tris, const char* name) {
    // A fatal failure leaves this helper but not the test that called it, so the remaining cases
    // still run.
    ASSERT_EQ(tris.size() % 3, 0u) << name;
    double sum = 0;
    for (size_t t = 0; t < tris.size(); t += 3) {
        const P a = points[tris[t]], b = points[tris[t + 1]], c = points[tris[t + 2]];
        const double cr = Cross(a, b, c);
        EXPECT_LE(cr, 0) << name << " triangle " << t / 3;
        sum += cr * 0.5;
        // The centroid of a flat triangle can lie on the outline itself, where InsidePolygon gives
        // no dependable answer, so triangles without area skip this check.
        if (cr < 0) {
            EXPECT_TRUE(InsidePolygon(outline, (a + b + c) / 3.0)) << name << " triangle " << t / 3;
        }
    }
    // Both sides are negative for a clockwise outline. A lost triangle leaves the sum too close to
    // zero, and an empty list passes just for an outline without area, such as the two-point case.
    EXPECT_NEAR(sum, Triangulate::SignedArea(outline, 0, static_cast<int>(outline.size())), 1e-9)
        << name;
}

std::vector<P> Reversed(std::vector<P> v) {
    return {v.rbegin(), v.rend()};
}

// A positive signed area means counter-clockwise, so the order is reversed then; a clockwise or
// zero-area outline comes back unchanged. This lets the generators emit their points in whichever
// direction is easiest.
std::vector<P> Clockwise(std::vector<P> v) {
    return Triangulate::SignedArea(v, 0, static_cast<int>(v.size())) > 0 ? Reversed(v) : v;
}

// A zig-zag band of `k` legs, 5 units thick.
std::vector<P> ZigZag(int k) {
    std::vector<P> v;
    for (int i = 0; i <= k; ++i) {
        v.push_back({i * 10.0, (i % 2) * 30.0});
    }
    // The upper edge is walked backwards so that the outline closes without crossing itself.
    // ZigZag(20) has 2 * 21 = 42 vertices.
    for (int i = k; i >= 0; --i) {
        v.push_back({i * 10.0, (i % 2) * 30.0 + 5});
    }
    return Clockwise(v);
}

// A spiral corridor of `turns` turns sampled at `m` points per arm, on an integer grid.
std::vector<P> Spiral(int m, double turns) {
    std::vector<P> inner;
    std::vector<P> outer;
    for (int i = 0; i <= m; ++i) {
        const double t = turns * 2 * M_PI * i / m;
        // The radius grows by about 3.14 per turn while the corridor is 0.25 wide, so neighbouring
        // turns stay apart.
        const double r = 1 + t * 0.5;
        inner.push_back({std::round(r * std::cos(t) * 100), std::round(r * std::sin(t) * 100)});
        outer.push_back({std::round((r + 0.25) * std::cos(t) * 100),
                         std::round((r + 0.25) * std::sin(t) * 100)});
    }
    // The outer arm is appended from its far end back to the start; in forward order the joining
    // edges would cut across the spiral.
    inner.insert(inner.end(), outer.rbegin(), outer.rend());
    return Clockwise(inner);
}

TEST(Triangulate, SmallAndConvexOutlines) {
    struct Case {
        const char* name;
        std::vector<P> outline;
        size_t triangles;
    };
    // A simple polygon with n corners and no flat ones splits into n - 2 triangles, so the hexagon
    // expects 4.
    std::vector<P> hexagon;
    for (int i = 0; i < 6; ++i) {
        const double a = -i * M_PI / 3;  // clockwise
        hexagon.push_back({std::cos(a), std::sin(a)});
    }
    const Case cases[] = {
        {"triangle", {{0, 0}, {0, 1}, {1, 0}}, 1},
        {"square", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, 2},
        {"hexagon", hexagon, 4},
        {"two points", {{0, 0}, {1, 1}}, 0},
    };
    for (const Case& c : cases) {
        std::vector<int> tris;
        EXPECT_TRUE(Triangulate::EarClip(c.outline, 0, static_cast<int>(c.outline.size()), tris))
            << c.name;
        EXPECT_EQ(tris.size(), 3 * c.triangles) << c.name;
        ExpectCovers(c.outline, c.outline, tris, c.name);
    }
}

TEST(Triangulate, NonConvexOutlinesAreCoveredCompletely) {
    struct Case {
        const char* name;
        std::vector<P> outline;
    };
    const Case cases[] = {
        // Long zig-zags and spirals need more steps than one budget for the whole outline.
        {"zig-zag of 20 legs", ZigZag(20)},
        {"zig-zag of 40 legs", ZigZag(40)},
        {"spiral of 2 turns", Spiral(20, 2)},
        {"spiral of 3 turns", Spiral(80, 3)},
        // The notch's reflex vertex (2, 2) lies on the diagonal of the first candidate ear.
        {"reflex vertex on a diagonal", {{0, 0}, {0, 4}, {4, 4}, {4, 0}, {3, 0}, {2, 2}, {1, 0}}},
        // A notch from the right whose tip touches the chord of the top-left corner.
        {"notch tip on a chord", {{0, 0}, {0, 2}, {2, 2}, {2, 1.5}, {1, 1}, {2, 0.5}, {2, 0}}},
        {"collinear run", {{0, 0}, {0, 1}, {0, 2}, {1, 2}, {2, 2}, {2, 1}, {2, 0}, {1, 0}}},
    };
    for (const Case& c : cases) {
        std::vector<int> tris;
        EXPECT_TRUE(Triangulate::EarClip(c.outline, 0, static_cast<int>(c.outline.size()), tris))
            << c.name;
        // Flat corners (collinear runs, rounding on the grid) are clipped without a triangle;
        // the full-area check in ExpectCovers is what catches lost triangles.
        EXPECT_LE(tris.size(), 3 * (c.outline.size() - 2)) << c.name;
        ExpectCovers(c.outline, c.outline, tris, c.name);
    }
}

TEST(Triangulate, SweepCoversOutlineMinusHoles) {
    const std::vector<P> outer{{0, 0}, {0, 10}, {10, 10}, {10, 0}};  // clockwise
    std::vector<P> hole;                                             // counter-clockwise disc
    for (int i = 0; i < 12; ++i) {
        const double a = i * M_PI / 6;
        hole.push_back({5 + 2 * std::cos(a), 5 + 2 * std::sin(a)});
    }
    std::vector<P> points;
    std::vector<int> tris;
    // Sweep fills its own point list, and the indices refer to that list, not to the positions in
    // outer or hole.
    Triangulate::Sweep({outer, hole}, points, tris);
    double sum = 0;
    for (size_t t = 0; t < tris.size(); t += 3) {
        const P a = points[tris[t]], b = points[tris[t + 1]], c = points[tris[t + 2]];
        ASSERT_LE(Cross(a, b, c), 0);
        sum += Cross(a, b, c) * 0.5;
        const P mid = (a + b + c) / 3.0;
        EXPECT_FALSE(InsidePolygon(hole, mid))
            << "triangle over the hole at " << mid.x << "," << mid.y;
    }
    const double holeArea = Triangulate::SignedArea(hole, 0, 12);
    // The twelve-sided disc of radius 2 has area 12 * 0.5 * 2 * 2 * sin(30°) = 12, so the
    // triangles must add up to 88. The sum is negated because they are clockwise.
    EXPECT_NEAR(-sum, 100 - holeArea, 1e-9);
}

TEST(Triangulate, ExecuteWorksOnMeshVerticesAndSkipsHoles) {
    std::vector<glm::vec3> vertices{{5, 0, 5}, {0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0},
                                    {0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}};
    std::vector<int> tris;
    // The range is half-open and the indices count from the start of the whole vertex array, so
    // this call may yield 1 to 4. Vertex 0 lies outside the range and must not appear.
    Triangulate::Execute(vertices, 1, 5, tris);  // clockwise square
    ASSERT_EQ(tris.size(), 6u);
    for (int idx : tris) {
        EXPECT_GE(idx, 1);
        EXPECT_LT(idx, 5);
    }
    tris.clear();
    Triangulate::Execute(vertices, 5, 9, tris);  // counter-clockwise: a hole on its own
    EXPECT_TRUE(tris.empty());
}

}  // namespace
