// Low-poly primitives that models are built from, appended into one mesh: boxes with rounded
// edges, spheres and faceted icospheres, cylinders and cones, capsules, tori, flat discs and
// quads. Each is centred on the origin with `size` as its full extents, coloured per vertex.
#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>

#include "engine/render/RenderTypes.h"

namespace game {

enum class PrimitiveShape {
    Box,
    RoundedBox,
    Sphere,
    Icosphere,
    Cylinder,
    Cone,
    Capsule,
    Torus,
    Disc,
    Quad,
};

struct PrimitiveDesc {
    PrimitiveShape Shape = PrimitiveShape::Box;
    glm::vec3 Size{1.0f};
    glm::vec4 Color{1.0f};
    int Segments = 12;    // around round shapes
    float Radius = 0.1f;  // rounded-box edges, torus tube (units)
    float Top = 1.0f;     // cylinders: top radius as a share of the bottom's
    int Detail = 1;       // icosphere subdivisions (0..3)
    float Jitter = 0.0f;  // icospheres: vertices pushed in or out by up to this share
    std::uint32_t Seed = 1;
    bool Flat = false;  // faceted: one normal per triangle
};

// Appends the primitive, carried by `transform`, to `out` (indices continue from the vertices
// already there).
void AppendPrimitive(const PrimitiveDesc& desc, const glm::mat4& transform,
                     engine::render::MeshData& out);

// A faceted piece of floating ground, its top at y = 0: a disc of `top` colour `thickness`
// thick over a rock cone of `depth` pointing down.
void AppendFloatingIsland(float diameter, float thickness, float depth, int segments, glm::vec4 top,
                          glm::vec4 rock, engine::render::MeshData& out);

}  // namespace game
