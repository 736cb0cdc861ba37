// Top-face triangulation of block outlines: ear clipping for plain outlines and a robust
// strip sweep for outlines with holes or anything ear clipping cannot finish.
#pragma once

#include <span>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace game {

// Which winding numbers count as inside for the sweep.
enum class SweepFill {
    NonZero,   // any orientation
    Positive,  // counter-clockwise outers minus clockwise holes; a stray hole fills nothing
};

class Triangulate {
public:
    // Clips ears from the closed outline vertices[begin, end) (ground-plane x and z), which
    // runs clockwise seen with x right and z up; appends vertex indices. When the triangles
    // do not cover exactly the outline's area, they are replaced by the sweep's, whose extra
    // vertices are appended to `vertices` (y = 0). A counter-clockwise run is a hole and gets
    // no triangles of its own: holes are covered by sweeping them with their outer outline.
    static void Execute(std::vector<glm::vec3>& vertices, int begin, int end,
                        std::vector<int>& triangles);

    // Ear clipping on 2D points; indices are into `points`. Returns false (with a partial
    // result appended) when the triangles' area differs from the outline's.
    static bool EarClip(std::span<const glm::dvec2> points, int begin, int end,
                        std::vector<int>& triangles);

    // Triangulates the region of non-zero winding of all outlines together (any orientation,
    // holes included) by cutting it into horizontal trapezoids. New points are appended to
    // `points` and the triangles (clockwise, like EarClip's) index into it.
    static void Sweep(const std::vector<std::span<const glm::dvec2>>& outlines,
                      std::vector<glm::dvec2>& points, std::vector<int>& triangles,
                      SweepFill fill = SweepFill::NonZero);

    // (B−A)×(C−A) ≤ 0: a clockwise or flat corner.
    static bool TriangleIsClockwise(glm::dvec2 A, glm::dvec2 B, glm::dvec2 C);
    // True when P is inside ABC or on its boundary. Points on the boundary count so that an
    // ear whose new edge would run through another outline vertex is rejected.
    static bool TriangleContainsPoint(glm::dvec2 A, glm::dvec2 B, glm::dvec2 C, glm::dvec2 P);

    // Signed area of an outline (negative = clockwise, x right and z up).
    static double SignedArea(std::span<const glm::dvec2> points, int begin, int end);
};

}  // namespace game
