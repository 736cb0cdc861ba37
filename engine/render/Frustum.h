// The six planes of a camera's view volume and the box and sphere tests culling uses.
#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <array>

namespace engine::render {

class Frustum {
public:
    Frustum() = default;
    // From a projection × view matrix (GL clip space, -w <= x, y, z <= w).
    explicit Frustum(const glm::mat4& viewProjection);

    // False only when the box lies wholly outside one plane (conservative: near the corners
    // a box just outside may still pass).
    bool IntersectsBox(const glm::vec3& min, const glm::vec3& max) const;
    bool IntersectsSphere(const glm::vec3& center, float radius) const;

private:
    // ax + by + cz + d >= 0 inside; normals have unit length.
    std::array<glm::vec4, 6> _planes{};
};

// The world box of a local box carried by `model` (rotations widen it as needed).
void TransformBox(const glm::mat4& model, const glm::vec3& min, const glm::vec3& max,
                  glm::vec3& outMin, glm::vec3& outMax);

}  // namespace engine::render
