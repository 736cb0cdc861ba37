// Ear clipping with a full-area check, and a trapezoid sweep as the robust fallback.
#include "game/battle/world/Triangulate.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {

double Cross(glm::dvec2 a, glm::dvec2 b, glm::dvec2 c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

bool AreaMatches(double got, double want) {
    return std::fabs(got - want) <= 1e-6 * std::fabs(want) + 1e-9;
}

}  // namespace

bool Triangulate::TriangleIsClockwise(glm::dvec2 A, glm::dvec2 B, glm::dvec2 C) {
    return Cross(A, B, C) <= 0;
}

bool Triangulate::TriangleContainsPoint(glm::dvec2 A, glm::dvec2 B, glm::dvec2 C, glm::dvec2 P) {
    const double d1 = (A.x - C.x) * (P.y - C.y) - (A.y - C.y) * (P.x - C.x);
    const double d2 = (C.x - B.x) * (P.y - B.y) - (C.y - B.y) * (P.x - B.x);
    const double d3 = (B.x - A.x) * (P.y - A.y) - (B.y - A.y) * (P.x - A.x);
    return (d1 >= 0 && d2 >= 0 && d3 >= 0) || (d1 <= 0 && d2 <= 0 && d3 <= 0);
}

double Triangulate::SignedArea(std::span<const glm::dvec2> points, int begin, int end) {
    double sum = 0;
    for (int i = begin, j = end - 1; i < end; j = i++) {
        sum += points[j].x * points[i].y - points[i].x * points[j].y;
    }
    return sum * 0.5;
}

bool Triangulate::EarClip(std::span<const glm::dvec2> points, int begin, int end,
                          std::vector<int>& triangles) {
    const int n = end - begin;
    if (n < 3) {
        return true;  // nothing to cover
    }
    const double want = SignedArea(points, begin, end);
    if (n == 3) {
        triangles.insert(triangles.end(), {begin, begin + 1, begin + 2});
        return true;
    }
    // Circular list over the outline; removed vertices are unlinked.
    thread_local std::vector<int> next;
    thread_local std::vector<int> prev;
    // Only a vertex that is not strictly convex can poke into an ear; those are listed once
    // and their flags follow the clipping (only an ear's two ends change neighbours).
    thread_local std::vector<char> blocking;
    thread_local std::vector<char> removed;
    thread_local std::vector<int> candidates;
    next.resize(n);
    prev.resize(n);
    blocking.assign(n, 0);
    removed.assign(n, 0);
    candidates.clear();
    for (int k = 0; k < n; ++k) {
        next[k] = (k + 1) % n;
        prev[k] = (k + n - 1) % n;
    }
    auto at = [&](int k) { return points[begin + k]; };
    auto updateBlocking = [&](int k) { blocking[k] = Cross(at(prev[k]), at(k), at(next[k])) >= 0; };
    for (int k = 0; k < n; ++k) {
        updateBlocking(k);
        if (blocking[k]) {
            candidates.push_back(k);
        }
    }
    double got = 0;
    int i0 = 0;
    int i1 = 1;
    int i2 = 2;
    int remaining = n;
    // A full lap over the remaining vertices without an ear means none is left to find; the
    // budget is renewed after each ear so long zig-zags and spirals finish.
    int budget = 3 * remaining;
    while (true) {
        const glm::dvec2 A = at(i0);
        const glm::dvec2 B = at(i1);
        const glm::dvec2 C = at(i2);
        bool ear = false;
        const double corner = Cross(A, B, C);
        if (corner <= 0) {
            ear = true;
            // A flat corner adds no area and its new edge lies on the old ones: always safe.
            if (corner < 0) {
                const double minX = std::min({A.x, B.x, C.x});
                const double maxX = std::max({A.x, B.x, C.x});
                const double minY = std::min({A.y, B.y, C.y});
                const double maxY = std::max({A.y, B.y, C.y});
                for (const int k : candidates) {
                    if (!blocking[k] || removed[k] || k == i0 || k == i1 || k == i2) {
                        continue;
                    }
                    const glm::dvec2 P = at(k);
                    if (P.x < minX || P.x > maxX || P.y < minY || P.y > maxY) {
                        continue;
                    }
                    if (P == A || P == B || P == C) {
                        continue;  // a repeated corner (bridged or touching outlines)
                    }
                    if (TriangleContainsPoint(A, B, C, P)) {
                        ear = false;
                        break;
                    }
                }
            }
        }
        if (ear) {
            // A flat corner is only unlinked: a zero-area triangle adds nothing to the face
            // and physics would have to discard it.
            if (corner < 0) {
                triangles.insert(triangles.end(), {begin + i0, begin + i1, begin + i2});
                got += corner * 0.5;
            }
            if (remaining == 3) {
                break;
            }
            next[i0] = i2;
            prev[i2] = i0;
            removed[i1] = 1;
            --remaining;
            updateBlocking(i0);
            updateBlocking(i2);
            i1 = i2;
            i2 = next[i2];
            budget = 3 * remaining;
            continue;
        }
        i0 = i1;
        i1 = i2;
        i2 = next[i2];
        if (budget <= 0) {
            break;
        }
        --budget;
    }
    return AreaMatches(got, want);
}

void Triangulate::Sweep(const std::vector<std::span<const glm::dvec2>>& outlines,
                        std::vector<glm::dvec2>& points, std::vector<int>& triangles,
                        SweepFill fill) {
    struct Edge {
        glm::dvec2 lo;  // end with the smaller z (y of the 2D point)
        glm::dvec2 hi;
        int winding;
    };
    std::vector<Edge> edges;
    std::vector<double> levels;
    for (const auto& outline : outlines) {
        const size_t n = outline.size();
        for (size_t i = 0; i < n; ++i) {
            const glm::dvec2 a = outline[i];
            const glm::dvec2 b = outline[(i + 1) % n];
            levels.push_back(a.y);
            if (a.y == b.y) {
                continue;  // horizontal edges bound no strip
            }
            edges.push_back(a.y < b.y ? Edge{a, b, 1} : Edge{b, a, -1});
        }
    }
    std::sort(levels.begin(), levels.end());
    levels.erase(std::unique(levels.begin(), levels.end()), levels.end());

    struct Crossing {
        double mid;
        double xLo;
        double xHi;
        int winding;
    };
    std::vector<Crossing> row;
    auto xAt = [](const Edge& e, double z) {
        if (z <= e.lo.y) {
            return e.lo.x;
        }
        if (z >= e.hi.y) {
            return e.hi.x;
        }
        return e.lo.x + (e.hi.x - e.lo.x) * ((z - e.lo.y) / (e.hi.y - e.lo.y));
    };
    for (size_t s = 0; s + 1 < levels.size(); ++s) {
        const double z0 = levels[s];
        const double z1 = levels[s + 1];
        const double zm = 0.5 * (z0 + z1);
        row.clear();
        for (const Edge& e : edges) {
            if (e.lo.y <= z0 && e.hi.y >= z1) {
                row.push_back({xAt(e, zm), xAt(e, z0), xAt(e, z1), e.winding});
            }
        }
        std::sort(row.begin(), row.end(),
                  [](const Crossing& a, const Crossing& b) { return a.mid < b.mid; });
        int winding = 0;
        const Crossing* left = nullptr;
        // Edges going up count +1, so a counter-clockwise outline (positive area) sweeps to a
        // winding of −1 between its sides.
        auto inside = [fill](int w) { return fill == SweepFill::NonZero ? w != 0 : w < 0; };
        for (const Crossing& c : row) {
            const bool wasInside = inside(winding);
            winding += c.winding;
            if (!wasInside && inside(winding)) {
                left = &c;
            } else if (wasInside && !inside(winding) && left != nullptr) {
                // Clockwise corners: bottom-left, top-left, top-right, bottom-right.
                const int base = static_cast<int>(points.size());
                points.push_back({left->xLo, z0});
                points.push_back({left->xHi, z1});
                points.push_back({c.xHi, z1});
                points.push_back({c.xLo, z0});
                if (c.xHi > left->xHi) {
                    triangles.insert(triangles.end(), {base, base + 1, base + 2});
                }
                if (c.xLo > left->xLo) {
                    triangles.insert(triangles.end(), {base, base + 2, base + 3});
                }
            }
        }
    }
}

void Triangulate::Execute(std::vector<glm::vec3>& vertices, int begin, int end,
                          std::vector<int>& triangles) {
    if (end - begin < 3) {
        return;
    }
    std::vector<glm::dvec2> pts;
    pts.reserve(end - begin);
    for (int k = begin; k < end; ++k) {
        pts.emplace_back(vertices[k].x, vertices[k].z);
    }
    // A counter-clockwise run is a hole; it is covered together with its outer outline
    // (Sweep over both), never filled on its own.
    if (SignedArea(pts, 0, static_cast<int>(pts.size())) > 0) {
        return;
    }
    const size_t mark = triangles.size();
    std::vector<int> local;
    if (EarClip(pts, 0, static_cast<int>(pts.size()), local)) {
        for (int idx : local) {
            triangles.push_back(begin + idx);
        }
        return;
    }
    triangles.resize(mark);
    const int outlineCount = static_cast<int>(pts.size());
    std::vector<std::span<const glm::dvec2>> outlines;
    std::vector<glm::dvec2> copy = pts;  // Sweep appends to `pts`; the outline must stay put
    outlines.emplace_back(copy);
    local.clear();
    Sweep(outlines, pts, local);
    for (int k = outlineCount; k < static_cast<int>(pts.size()); ++k) {
        vertices.emplace_back(static_cast<float>(pts[k].x), 0.0f, static_cast<float>(pts[k].y));
    }
    for (int idx : local) {
        // Sweep indices past the outline refer to the vertices just appended.
        triangles.push_back(idx < outlineCount ? begin + idx
                                               : static_cast<int>(vertices.size()) -
                                                     (static_cast<int>(pts.size()) - idx));
    }
}

}  // namespace game
