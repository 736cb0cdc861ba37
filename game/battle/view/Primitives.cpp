// Primitive generators. Shapes are built with shared vertices and their own smooth normals
// (faceted on request), turned to face outward, then carried into the mesh by the transform.
#include "game/battle/view/Primitives.h"

#include "game/battle/view/ViewNoise.h"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <utility>
#include <vector>

namespace game {

namespace {

using engine::render::MeshData;
using engine::render::Vertex;

constexpr float kPi = std::numbers::pi_v<float>;

struct Shape {
    std::vector<glm::vec3> P;
    std::vector<glm::vec3> N;
    std::vector<std::uint32_t> I;

    std::uint32_t Add(glm::vec3 p, glm::vec3 n) {
        P.push_back(p);
        N.push_back(n);
        return static_cast<std::uint32_t>(P.size() - 1);
    }
    void Tri(std::uint32_t a, std::uint32_t b, std::uint32_t c) { I.insert(I.end(), {a, b, c}); }
    // The corners must follow the outline in order, either way round, because the split runs along
    // the diagonal from a to c.
    void Quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
        Tri(a, b, c);
        Tri(a, c, d);
    }
};

// Turns every triangle so its face agrees with the normals of its corners: generators then need
// not care about the order they list corners in.
void Orient(Shape& s) {
    for (std::size_t t = 0; t + 2 < s.I.size(); t += 3) {
        const glm::vec3 a = s.P[s.I[t]], b = s.P[s.I[t + 1]], c = s.P[s.I[t + 2]];
        const glm::vec3 face = glm::cross(b - a, c - a);
        // Only the sign of the dot product matters, so the normals are summed without averaging. A
        // triangle without area gives 0 and is left as it is.
        const glm::vec3 n = s.N[s.I[t]] + s.N[s.I[t + 1]] + s.N[s.I[t + 2]];
        if (glm::dot(face, n) < 0.0f) {
            std::swap(s.I[t + 1], s.I[t + 2]);
        }
    }
}

// Gives each triangle three vertices of its own, since a shared vertex can hold only one normal.
// The normal comes from the corner order, so Orient must have run first.
void Facet(Shape& s) {
    Shape flat;
    for (std::size_t t = 0; t + 2 < s.I.size(); t += 3) {
        const glm::vec3 a = s.P[s.I[t]], b = s.P[s.I[t + 1]], c = s.P[s.I[t + 2]];
        glm::vec3 n = glm::cross(b - a, c - a);
        const float len = glm::length(n);
        // A triangle without area has no direction; up stands in for it and avoids dividing by
        // zero.
        n = len > 0.0f ? n / len : glm::vec3(0, 1, 0);
        flat.Tri(flat.Add(a, n), flat.Add(b, n), flat.Add(c, n));
    }
    s = std::move(flat);
}

// A grid over one face of the cube [-1, 1]^3, `n` cells a side.
void CubeFace(Shape& s, glm::vec3 normal, glm::vec3 u, glm::vec3 v, int n,
              const std::function<void(glm::vec3&, glm::vec3&)>& shape) {
    // Several faces go into one shape, so indices start after the vertices already there.
    const auto base = static_cast<std::uint32_t>(s.P.size());
    for (int j = 0; j <= n; ++j) {
        for (int i = 0; i <= n; ++i) {
            // Maps the grid steps onto -1 to 1: with n = 2, i = 0, 1, 2 gives -1, 0, 1. The
            // callback may then move the point and replace its normal.
            glm::vec3 p = normal + u * (2.0f * i / n - 1.0f) + v * (2.0f * j / n - 1.0f);
            glm::vec3 nn = normal;
            shape(p, nn);
            s.Add(p, nn);
        }
    }
    const int row = n + 1;
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            const auto a = base + static_cast<std::uint32_t>(j * row + i);
            s.Quad(a, a + 1, a + 1 + row, a + row);
        }
    }
}

// Opposite faces use the same u and v, so one of them winds inward until Orient turns it. Faces
// share no vertices even where they meet, which lets a box keep hard edges: with n = 1 it has 24
// vertices, not 8.
void CubeFaces(Shape& s, int n, const std::function<void(glm::vec3&, glm::vec3&)>& shape) {
    const std::array<glm::vec3, 3> axes = {glm::vec3(1, 0, 0), glm::vec3(0, 1, 0),
                                           glm::vec3(0, 0, 1)};
    for (int a = 0; a < 3; ++a) {
        const glm::vec3 u = axes[(a + 1) % 3];
        const glm::vec3 v = axes[(a + 2) % 3];
        CubeFace(s, axes[a], u, v, n, shape);
        CubeFace(s, -axes[a], u, v, n, shape);
    }
}

Shape Box(glm::vec3 half) {
    Shape s;
    CubeFaces(s, 1, [&](glm::vec3& p, glm::vec3&) { p *= half; });
    return s;
}

Shape RoundedBox(glm::vec3 half, float radius, int segments) {
    // Held to the smallest half extent; a larger radius would make `inner` negative and turn the
    // clamp's bounds around.
    const float r = std::clamp(radius, 0.0f, std::min({half.x, half.y, half.z}));
    const glm::vec3 inner = half - glm::vec3(r);
    // Cells per face side: a third of the segments around, two to five. Low-poly bevels read
    // as rounded at battle distance, and thirty diggers share a frame's triangles.
    const int n = std::clamp(segments / 3, 2, 5);
    Shape s;
    CubeFaces(s, n, [&](glm::vec3& p, glm::vec3& normal) {
        const glm::vec3 onBox = p * half;
        // The nearest point of the inner box. The vertex is set r away from it, so flat areas stay
        // flat and edges become round. For a half extent of 0.5 and r = 0.1, the corner has its
        // core at 0.4 on each axis and lands at about 0.458.
        const glm::vec3 core = glm::clamp(onBox, -inner, inner);
        glm::vec3 d = onBox - core;
        const float len = glm::length(d);
        // With a radius of 0 the point is its own core and has no direction, so the face's normal
        // is kept and the box stays sharp.
        d = len > 1e-6f ? d / len : normal;
        normal = d;
        p = core + d * r;
    });
    return s;
}

// Unit sphere of radius 0.5, `segments` around and half as many rings.
Shape Sphere(int segments) {
    const int around = std::max(segments, 4);
    const int rings = std::max(around / 2, 2);
    Shape s;
    for (int j = 0; j <= rings; ++j) {
        const float theta = kPi * static_cast<float>(j) / static_cast<float>(rings);
        // The first column is repeated at the full turn, so i + 1 never has to wrap within a row.
        // With 12 segments this gives 7 rows of 13 vertices.
        for (int i = 0; i <= around; ++i) {
            const float phi = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(around);
            const glm::vec3 n(std::cos(phi) * std::sin(theta), std::cos(theta),
                              std::sin(phi) * std::sin(theta));
            s.Add(n * 0.5f, n);
        }
    }
    const int row = around + 1;
    for (int j = 0; j < rings; ++j) {
        for (int i = 0; i < around; ++i) {
            const auto a = static_cast<std::uint32_t>(j * row + i);
            const auto b = a + static_cast<std::uint32_t>(row);
            // The vertices of a pole row all lie on one point, so one triangle of each cell there
            // would have no area. Both poles skip it, which leaves 120 triangles for 12 segments.
            if (j > 0) {
                s.Tri(a, a + 1, b);
            }
            if (j + 1 < rings) {
                s.Tri(a + 1, b + 1, b);
            }
        }
    }
    return s;
}

Shape Icosphere(int detail, float jitter, std::uint32_t seed) {
    // The golden ratio: the points (±1, ±t, 0) and their rotations are the twelve corners of a
    // regular icosahedron.
    const float t = (1.0f + std::sqrt(5.0f)) * 0.5f;
    std::vector<glm::vec3> p = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0},
                                {0, -1, t}, {0, 1, t}, {0, -1, -t}, {0, 1, -t},
                                {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
    std::vector<std::array<std::uint32_t, 3>> f = {
        {0, 11, 5},  {0, 5, 1},  {0, 1, 7},  {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
        {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
        {3, 8, 9},   {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
    for (glm::vec3& v : p) {
        v = glm::normalize(v);
    }
    // Each pass splits a triangle into four: 20, 80, 320, then 1280 at the limit of 3.
    for (int d = 0; d < std::clamp(detail, 0, 3); ++d) {
        std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t> mid;
        auto middle = [&](std::uint32_t a, std::uint32_t b) {
            // The key is sorted so both triangles along an edge find the same midpoint. With
            // separate midpoints, the jitter below would move them apart and open cracks.
            const auto key = std::minmax(a, b);
            if (auto it = mid.find(key); it != mid.end()) {
                return it->second;
            }
            p.push_back(glm::normalize(p[a] + p[b]));
            const auto index = static_cast<std::uint32_t>(p.size() - 1);
            mid[key] = index;
            return index;
        };
        std::vector<std::array<std::uint32_t, 3>> next;
        for (const auto& tri : f) {
            const std::uint32_t a = middle(tri[0], tri[1]);
            const std::uint32_t b = middle(tri[1], tri[2]);
            const std::uint32_t c = middle(tri[2], tri[0]);
            next.push_back({tri[0], a, c});
            next.push_back({tri[1], b, a});
            next.push_back({tri[2], c, b});
            next.push_back({a, b, c});
        }
        f = std::move(next);
    }
    Shape s;
    for (std::size_t i = 0; i < p.size(); ++i) {
        // The remainder runs from 0 to 2000 and becomes -1 to 1, so a jitter of 0.1 scales the
        // radius by 0.9 to 1.1. It depends only on the seed and the vertex index, so the same
        // description gives the same rock each time.
        const float k =
            jitter > 0.0f
                ? 1.0f + jitter * (static_cast<float>(Hash32(seed, static_cast<std::uint32_t>(i)) %
                                                      2001u) /
                                       1000.0f -
                                   1.0f)
                : 1.0f;
        // The normal stays that of the smooth sphere whatever the jitter; Facet replaces it when
        // flat shading is asked for.
        s.Add(p[i] * 0.5f * k, p[i]);
    }
    for (const auto& tri : f) {
        s.Tri(tri[0], tri[1], tri[2]);
    }
    return s;
}

// Unit cylinder (radius 0.5 at the bottom, `top` times that at the top, y from -0.5 to 0.5).
Shape Cylinder(int segments, float top) {
    const int around = std::max(segments, 3);
    const float topRadius = 0.5f * std::max(top, 0.0f);
    const float slope = 0.5f - topRadius;  // outward per unit of height, for the side normals
    Shape s;
    for (int i = 0; i <= around; ++i) {
        const float phi = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(around);
        const glm::vec3 dir(std::cos(phi), 0.0f, std::sin(phi));
        // The side leans inward by `slope` over a height of 1, so its normal leans up by the same
        // amount: level for a straight cylinder, (1, 0.5) before normalising for a cone.
        const glm::vec3 n = glm::normalize(glm::vec3(dir.x, slope, dir.z));
        // Bottom vertices get even indices and top ones odd, with the first pair repeated at the
        // end to close the side.
        s.Add(dir * 0.5f + glm::vec3(0, -0.5f, 0), n);
        s.Add(dir * topRadius + glm::vec3(0, 0.5f, 0), n);
    }
    for (int i = 0; i < around; ++i) {
        const auto a = static_cast<std::uint32_t>(2 * i);
        if (topRadius > 0.0f) {
            s.Quad(a, a + 2, a + 3, a + 1);
        } else {
            // At a point both top vertices coincide, so one triangle is enough.
            s.Tri(a, a + 2, a + 1);
        }
    }
    for (const float y : {-0.5f, 0.5f}) {
        const float r = y < 0.0f ? 0.5f : topRadius;
        if (r <= 0.0f) {
            continue;
        }
        const glm::vec3 n(0.0f, y < 0.0f ? -1.0f : 1.0f, 0.0f);
        // Caps have vertices of their own with straight normals; sharing the side's would shade
        // the rim as if it were round.
        const std::uint32_t center = s.Add({0.0f, y, 0.0f}, n);
        const auto first = static_cast<std::uint32_t>(s.P.size());
        for (int i = 0; i < around; ++i) {
            const float phi = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(around);
            s.Add({std::cos(phi) * r, y, std::sin(phi) * r}, n);
        }
        for (int i = 0; i < around; ++i) {
            s.Tri(center, first + static_cast<std::uint32_t>(i),
                  first + static_cast<std::uint32_t>((i + 1) % around));
        }
    }
    return s;
}

// Upright capsule in its own size: radius from the smaller of x and z.
Shape Capsule(glm::vec3 size, int segments) {
    const float r = std::min(size.x, size.z) * 0.5f;
    // Half the length of the straight part. A size of (0.4, 1, 0.4) gives r = 0.2 and half = 0.3,
    // in all 2 * (0.3 + 0.2) = 1. When y is too small for both caps this is 0 and the shape is a
    // sphere.
    const float half = std::max(size.y * 0.5f - r, 0.0f);
    Shape s = Sphere(segments);
    for (std::size_t i = 0; i < s.P.size(); ++i) {
        glm::vec3& p = s.P[i];
        p = s.N[i] * r + glm::vec3(0.0f, p.y >= 0.0f ? half : -half, 0.0f);
    }
    // The equator ring belongs to both halves: add the side band between them.
    const int around = std::max(segments, 4);
    // Must match the counts in Sphere, because the ring below is looked up by its index in that
    // layout.
    const int rings = std::max(around / 2, 2);
    // An odd ring count has no ring on the equator, and the triangles between the two middle rings
    // already span the straight part: 10 segments make 5 rings.
    if (half > 0.0f && rings % 2 == 0) {
        const int row = around + 1;
        const int equator = rings / 2;
        const auto base = static_cast<std::uint32_t>(s.P.size());
        for (int i = 0; i <= around; ++i) {
            const glm::vec3 n = s.N[static_cast<std::size_t>(equator * row + i)];
            s.Add(n * r + glm::vec3(0, half, 0), n);
            s.Add(n * r + glm::vec3(0, -half, 0), n);
        }
        for (int i = 0; i < around; ++i) {
            const auto a = base + static_cast<std::uint32_t>(2 * i);
            s.Quad(a, a + 2, a + 3, a + 1);
        }
    }
    return s;
}

// Ring about the y axis in its own size: outer extent from size.x and size.z, tube `tube`.
Shape Torus(glm::vec3 size, float tube, int segments) {
    const int around = std::max(segments, 3);
    const int sides = std::max(segments / 2, 3);
    const float rt = std::clamp(tube, 0.001f, std::min(size.x, size.z) * 0.5f);
    Shape s;
    for (int i = 0; i <= around; ++i) {
        const float phi = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(around);
        const glm::vec3 dir(std::cos(phi), 0.0f, std::sin(phi));
        // The tube's centre line is drawn in by its radius so the outer edge meets the size: with
        // size.x = 1 and a tube of 0.1 it runs at 0.4 and the edge is at 0.5.
        const glm::vec3 center(dir.x * (size.x * 0.5f - rt), 0.0f, dir.z * (size.z * 0.5f - rt));
        for (int j = 0; j <= sides; ++j) {
            const float psi = 2.0f * kPi * static_cast<float>(j) / static_cast<float>(sides);
            const glm::vec3 n = dir * std::cos(psi) + glm::vec3(0, std::sin(psi), 0);
            // A positive size.y sets the full height and flattens or stretches the tube; otherwise
            // the tube is as high as it is wide.
            s.Add(center + n * glm::vec3(rt, size.y > 0 ? size.y * 0.5f : rt, rt), n);
        }
    }
    const int row = sides + 1;
    for (int i = 0; i < around; ++i) {
        for (int j = 0; j < sides; ++j) {
            const auto a = static_cast<std::uint32_t>(i * row + j);
            const auto b = a + static_cast<std::uint32_t>(row);
            s.Quad(a, b, b + 1, a + 1);
        }
    }
    return s;
}

Shape Disc(int segments) {
    const int around = std::max(segments, 3);
    Shape s;
    const glm::vec3 up(0, 1, 0);
    const std::uint32_t center = s.Add({0, 0, 0}, up);
    for (int i = 0; i < around; ++i) {
        const float phi = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(around);
        s.Add({std::cos(phi) * 0.5f, 0.0f, std::sin(phi) * 0.5f}, up);
    }
    for (int i = 0; i < around; ++i) {
        // The remainder joins the last rim vertex to the first, so the rim needs no repeated
        // vertex.
        s.Tri(center, 1 + static_cast<std::uint32_t>(i),
              1 + static_cast<std::uint32_t>((i + 1) % around));
    }
    return s;
}

Shape Quad() {
    Shape s;
    const glm::vec3 up(0, 1, 0);
    // The Add calls may run in any order; each index still belongs to its own corner, so the
    // outline holds.
    s.Quad(s.Add({-0.5f, 0, -0.5f}, up), s.Add({0.5f, 0, -0.5f}, up), s.Add({0.5f, 0, 0.5f}, up),
           s.Add({-0.5f, 0, 0.5f}, up));
    return s;
}

}  // namespace

// Appends to `out` without touching what is there, which is how many parts become one mesh. The
// shape is made, scaled, oriented, faceted if asked, and only then transformed.
void AppendPrimitive(const PrimitiveDesc& desc, const glm::mat4& transform, MeshData& out) {
    Shape s;
    // Shapes made in a unit box are scaled to the size here; the rest are made in their size.
    bool unit = true;
    switch (desc.Shape) {
        case PrimitiveShape::Box:
            s = Box(glm::vec3(0.5f));
            break;
        case PrimitiveShape::RoundedBox:
            s = RoundedBox(desc.Size * 0.5f, desc.Radius, desc.Segments);
            unit = false;
            break;
        case PrimitiveShape::Sphere:
            s = Sphere(desc.Segments);
            break;
        case PrimitiveShape::Icosphere:
            s = Icosphere(desc.Detail, desc.Jitter, desc.Seed);
            break;
        case PrimitiveShape::Cylinder:
            s = Cylinder(desc.Segments, desc.Top);
            break;
        case PrimitiveShape::Cone:
            s = Cylinder(desc.Segments, 0.0f);
            break;
        case PrimitiveShape::Capsule:
            s = Capsule(desc.Size, desc.Segments);
            unit = false;
            break;
        case PrimitiveShape::Torus:
            s = Torus(desc.Size, desc.Radius, desc.Segments);
            unit = false;
            break;
        case PrimitiveShape::Disc:
            s = Disc(desc.Segments);
            break;
        case PrimitiveShape::Quad:
            s = Quad();
            break;
    }
    if (unit) {
        for (std::size_t i = 0; i < s.P.size(); ++i) {
            s.P[i] *= desc.Size;
            // Normals of a scaled shape follow the inverse scale.
            const glm::vec3 safe = glm::max(glm::abs(desc.Size), glm::vec3(1e-4f));
            // For a size of (2, 1, 1) the normal (0.71, 0.71, 0) becomes about (0.45, 0.89, 0),
            // since the stretched side lies flatter. The lower bound on the size avoids dividing
            // by zero for a flat one.
            s.N[i] = glm::normalize(s.N[i] / safe);
        }
    }
    // Runs after scaling, on the final shape, and before Facet, which takes its normals from the
    // corner order set here.
    Orient(s);
    if (desc.Flat) {
        Facet(s);
    }
    // Keeps normals at right angles to their surface when the transform scales unevenly; using the
    // transform itself would tilt them.
    const glm::mat3 normalMatrix = glm::inverseTranspose(glm::mat3(transform));
    const auto base = static_cast<std::uint32_t>(out.Vertices.size());
    // A negative determinant means the transform reflects, as the MirrorX copy does.
    const bool mirrored = glm::determinant(glm::mat3(transform)) < 0.0f;
    for (std::size_t i = 0; i < s.P.size(); ++i) {
        Vertex v;
        v.Position = glm::vec3(transform * glm::vec4(s.P[i], 1.0f));
        const glm::vec3 n = normalMatrix * s.N[i];
        const float len = glm::length(n);
        v.Normal = len > 0.0f ? n / len : glm::vec3(0, 1, 0);
        v.Color = desc.Color;
        out.Vertices.push_back(v);
    }
    for (std::size_t t = 0; t + 2 < s.I.size(); t += 3) {
        // A mirroring transform turns faces inside out: swap to keep them facing out.
        out.Indices.push_back(base + s.I[t]);
        out.Indices.push_back(base + s.I[mirrored ? t + 2 : t + 1]);
        out.Indices.push_back(base + s.I[mirrored ? t + 1 : t + 2]);
    }
}

void AppendFloatingIsland(float diameter, float thickness, float depth, int segments, glm::vec4 top,
                          glm::vec4 rock, MeshData& out) {
    PrimitiveDesc ground;
    ground.Shape = PrimitiveShape::Cylinder;
    ground.Size = {diameter, thickness, diameter};
    ground.Segments = segments;
    ground.Flat = true;
    ground.Color = top;
    // Lowered by half its thickness so the walkable top lies at y = 0.
    AppendPrimitive(ground, glm::translate(glm::mat4(1.0f), {0.0f, -thickness * 0.5f, 0.0f}), out);
    PrimitiveDesc cone = ground;
    cone.Shape = PrimitiveShape::Cone;
    // A little narrower than the ground, which leaves a lip around the top.
    cone.Size = {diameter * 0.95f, depth, diameter * 0.95f};
    cone.Segments = std::max(segments - 2, 3);
    cone.Color = rock;
    // The half turn about x points the tip down, and the shift puts the wide end against the
    // underside of the ground. With a thickness of 1 and a depth of 4, the centre is at y = -3 and
    // the rock runs from -1 to -5.
    AppendPrimitive(cone,
                    glm::translate(glm::mat4(1.0f), {0.0f, -thickness - depth * 0.5f, 0.0f}) *
                        glm::rotate(glm::mat4(1.0f), kPi, {1.0f, 0.0f, 0.0f}),
                    out);
}

}  // namespace game
