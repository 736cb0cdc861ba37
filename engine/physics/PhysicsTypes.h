// Plain value types of the physics layer: body handles, shape and body descriptions, contact
// events and query results. No Bullet types appear here, so callers never see the backend.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>

namespace engine {

// Handle of a body in a PhysicsWorld. Index is 1-based; a value-initialized id is null.
// The generation changes when a slot is reused, so a stale id resolves to nothing.
struct BodyId {
    uint32_t Index = 0;
    uint32_t Gen = 0;

    explicit operator bool() const { return Index != 0; }
    friend bool operator==(const BodyId&, const BodyId&) = default;
};

enum class ShapeType : uint8_t { Box, Sphere, Capsule, Mesh };

// A collision shape in the body's local frame. Capsules stand along local y; Height is the
// whole height including both caps (never less than 2 * Radius).
struct ShapeDesc {
    ShapeType Type = ShapeType::Box;
    glm::vec3 HalfExtents{0.5f};
    float Radius = 0.5f;
    float Height = 2.0f;
    glm::vec3 Center{0.0f};  // offset of the shape from the body origin

    static ShapeDesc Box(glm::vec3 halfExtents, glm::vec3 center = glm::vec3(0.0f)) {
        ShapeDesc s;
        s.Type = ShapeType::Box;
        s.HalfExtents = halfExtents;
        s.Center = center;
        return s;
    }
    static ShapeDesc Sphere(float radius, glm::vec3 center = glm::vec3(0.0f)) {
        ShapeDesc s;
        s.Type = ShapeType::Sphere;
        s.Radius = radius;
        s.Center = center;
        return s;
    }
    static ShapeDesc Capsule(float radius, float height, glm::vec3 center = glm::vec3(0.0f)) {
        ShapeDesc s;
        s.Type = ShapeType::Capsule;
        s.Radius = radius;
        s.Height = height;
        s.Center = center;
        return s;
    }
    // A static triangle mesh; its triangles are given later with PhysicsWorld::SetMesh.
    static ShapeDesc Mesh() {
        ShapeDesc s;
        s.Type = ShapeType::Mesh;
        return s;
    }
};

// Axis freezes of a body, combinable as bit flags.
enum Constraint : uint8_t {
    ConstraintNone = 0,
    FreezePositionX = 1 << 0,
    FreezePositionY = 1 << 1,
    FreezePositionZ = 1 << 2,
    FreezeRotationX = 1 << 3,
    FreezeRotationY = 1 << 4,
    FreezeRotationZ = 1 << 5,
    FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ,
    FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ,
    FreezeAll = FreezePosition | FreezeRotation,
};

struct BodyDesc {
    ShapeDesc Shape;
    glm::vec3 Position{0.0f};
    glm::quat Rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 Scale{1.0f};
    // Mass 0 makes a static body (never moves). Mesh shapes are always static.
    float Mass = 0.0f;
    bool IsKinematic = false;
    bool UseGravity = true;
    // A trigger reports overlaps but neither pushes nor is pushed.
    bool IsTrigger = false;
    uint8_t Constraints = ConstraintNone;
    float Friction = 0.5f;
    float Restitution = 0.0f;
    float LinearDamping = 0.0f;
    float AngularDamping = 0.05f;
    // Caller's identity of the body (e.g. its object id). Events are ordered by it and queries
    // return bodies in its order; 0 means "use the body index".
    uint64_t UserId = 0;
};

enum class ContactPhase : uint8_t { Enter, Stay, Exit };

// One touching pair after a step. A is the body with the smaller user id. Normal points from
// B toward A; Point is on B. Exit events carry the last known point and normal.
struct ContactEvent {
    ContactPhase Phase = ContactPhase::Enter;
    bool IsTrigger = false;  // at least one of the two is a trigger
    BodyId A, B;
    uint64_t UserA = 0, UserB = 0;
    glm::vec3 Point{0.0f};
    glm::vec3 Normal{0.0f, 1.0f, 0.0f};
};

struct RayHit {
    BodyId Body;
    uint64_t User = 0;
    glm::vec3 Point{0.0f};
    glm::vec3 Normal{0.0f, 1.0f, 0.0f};
    float Distance = 0.0f;
};

// Whether queries see trigger bodies.
enum class QueryTriggers : uint8_t { Ignore, Collide };

}  // namespace engine
