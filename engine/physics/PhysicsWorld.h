// The physics world on Bullet: bodies addressed by generation-checked ids, one fixed step per
// tick, contact and trigger events gathered after the step, sphere overlap and ray queries.
// Knows nothing of game objects; the component layer maps bodies to objects by user id.
#pragma once

#include "engine/physics/PhysicsTypes.h"

#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace engine {

class PhysicsWorld {
public:
    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    void SetGravity(glm::vec3 gravity);
    glm::vec3 Gravity() const;

    // Bodies. Invalid shape sizes are clamped to a small positive size and logged.
    BodyId CreateBody(const BodyDesc& desc);
    // Removes at once. Pairs of the body vanish without an Exit event. Unknown ids are ignored.
    void RemoveBody(BodyId id);
    bool IsValid(BodyId id) const;
    size_t BodyCount() const;

    // Replaces a mesh body's triangles (indices in threes into vertices, local space). Buffers
    // are reused and only the tree is rebuilt. An empty or fully degenerate mesh takes the
    // body out of the world until a mesh with triangles comes back. Returns false (and changes
    // nothing) for bad indices or a body that is not a mesh.
    bool SetMesh(BodyId id, std::span<const glm::vec3> vertices, std::span<const uint32_t> indices);
    // True when the body currently takes part in collisions (a mesh body with no triangles
    // does not).
    bool HasCollider(BodyId id) const;
    // Replaces a primitive body's shape (not for meshes).
    void SetShape(BodyId id, const ShapeDesc& shape);

    // Teleports (no sweep); keeps velocities.
    void SetPosition(BodyId id, glm::vec3 position);
    void SetRotation(BodyId id, glm::quat rotation);
    glm::vec3 Position(BodyId id) const;
    glm::quat Rotation(BodyId id) const;
    // Physics moves: applied at the start of the next step. A kinematic body gets the velocity
    // that carries it there, so it pushes what it meets; a dynamic body is moved there and keeps
    // its own velocity.
    void MovePosition(BodyId id, glm::vec3 position);
    void MoveRotation(BodyId id, glm::quat rotation);

    void SetScale(BodyId id, glm::vec3 scale);
    glm::vec3 Scale(BodyId id) const;

    void SetLinearVelocity(BodyId id, glm::vec3 velocity);
    void SetAngularVelocity(BodyId id, glm::vec3 velocity);
    glm::vec3 LinearVelocity(BodyId id) const;
    glm::vec3 AngularVelocity(BodyId id) const;
    void AddForce(BodyId id, glm::vec3 force);
    // Adds an angular impulse (world space); frozen rotation axes ignore it.
    void AddTorqueImpulse(BodyId id, glm::vec3 impulse);

    void SetMass(BodyId id, float mass);
    float Mass(BodyId id) const;
    void SetKinematic(BodyId id, bool kinematic);
    bool IsKinematic(BodyId id) const;
    void SetUseGravity(BodyId id, bool useGravity);
    bool UseGravity(BodyId id) const;
    void SetTrigger(BodyId id, bool trigger);
    bool IsTrigger(BodyId id) const;
    void SetConstraints(BodyId id, uint8_t constraints);
    uint8_t Constraints(BodyId id) const;
    void SetUserId(BodyId id, uint64_t user);
    uint64_t UserId(BodyId id) const;
    // A dynamic body at rest for a while falls asleep and leaves the collision work until a
    // move, a force, an awake body touching it or a change of the ground under it wakes it.
    // Static bodies never count as awake; kinematic ones always do.
    bool IsAwake(BodyId id) const;
    // Finds the live body that carries this user id (the first one if several do).
    BodyId FindByUser(uint64_t user) const;

    // One step of dt seconds (one stepSimulation with no sub-steps), then gathers the events.
    void Step(float dt);
    // Events of the last step, ordered by (UserA, UserB); each touching pair appears once.
    std::span<const ContactEvent> Events() const;
    uint64_t StepCount() const;

    // Bodies whose shapes overlap the sphere, ordered by user id.
    std::vector<BodyId> OverlapSphere(glm::vec3 center, float radius,
                                      QueryTriggers triggers = QueryTriggers::Collide) const;
    // Closest hit along the ray within maxDistance; direction need not be normalized.
    std::optional<RayHit> RayCast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                  QueryTriggers triggers = QueryTriggers::Ignore) const;

    struct Impl;

private:
    std::unique_ptr<Impl> _impl;
};

}  // namespace engine
