// Frustum planes from clip space (Gribb and Hartmann) and the culling tests.
#include "engine/render/Frustum.h"

#include <glm/geometric.hpp>

#include <cmath>

namespace engine::render {

// Turns a matrix into six inward-facing planes by adding and subtracting its rows, then tests
// boxes and spheres against them one plane at a time, stopping at the first that excludes the
// shape. The planes lie in the space the matrix maps from, so a projection × view matrix calls for
// world-space shapes. TransformBox yields such boxes from local ones.
Frustum::Frustum(const glm::mat4& m) {
    // Rows of the matrix (glm is column-major: m[col][row]).
    auto row = [&](int r) { return glm::vec4(m[0][r], m[1][r], m[2][r], m[3][r]); };
    const glm::vec4 r0 = row(0);
    const glm::vec4 r1 = row(1);
    const glm::vec4 r2 = row(2);
    const glm::vec4 r3 = row(3);
    _planes = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    // Dividing all four components by the normal's length leaves the plane where it is and makes
    // the sums below true distances, which the comparison with a radius needs.
    for (glm::vec4& p : _planes) {
        const float length = glm::length(glm::vec3(p));
        if (length > 0.0f) {
            p /= length;
        }
    }
}

// A default Frustum has all-zero planes: the sum is then 0, never below 0, and no box is rejected.
bool Frustum::IntersectsBox(const glm::vec3& min, const glm::vec3& max) const {
    for (const glm::vec4& p : _planes) {
        // The box corner farthest along the plane's normal.
        const glm::vec3 v(p.x >= 0.0f ? max.x : min.x, p.y >= 0.0f ? max.y : min.y,
                          p.z >= 0.0f ? max.z : min.z);
        if (p.x * v.x + p.y * v.y + p.z * v.z + p.w < 0.0f) {
            return false;
        }
    }
    return true;
}

bool Frustum::IntersectsSphere(const glm::vec3& c, float radius) const {
    for (const glm::vec4& p : _planes) {
        if (p.x * c.x + p.y * c.y + p.z * c.z + p.w < -radius) {
            return false;
        }
    }
    return true;
}

void TransformBox(const glm::mat4& model, const glm::vec3& min, const glm::vec3& max,
                  glm::vec3& outMin, glm::vec3& outMax) {
    const glm::vec3 center = (min + max) * 0.5f;
    const glm::vec3 extent = (max - min) * 0.5f;
    const glm::vec3 c = glm::vec3(model * glm::vec4(center, 1.0f));
    glm::vec3 e(0.0f);
    // Absolute values add up the reach of each local axis. Half extents (2, 1, 1) turned 90
    // degrees about z become (1, 2, 1).
    for (int axis = 0; axis < 3; ++axis) {
        for (int k = 0; k < 3; ++k) {
            e[axis] += std::abs(model[k][axis]) * extent[k];
        }
    }
    outMin = c - e;
    outMax = c + e;
}

}  // namespace engine::render
