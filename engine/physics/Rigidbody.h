// Rigidbody component: makes the first collider on its object a moving body (mass, gravity,
// kinematic, axis freezes, velocities, physics moves). Values set before a body exists are
// kept and applied when it is made.
#pragma once

#include "engine/physics/PhysicsTypes.h"
#include "engine/scene/Component.h"

namespace engine {

class Collider;

class Rigidbody : public Component {
public:
    float Mass() const { return _mass; }
    void SetMass(float mass);
    bool UseGravity() const { return _useGravity; }
    void SetUseGravity(bool useGravity);
    bool IsKinematic() const { return _isKinematic; }
    void SetIsKinematic(bool kinematic);
    uint8_t Constraints() const { return _constraints; }
    void SetConstraints(uint8_t constraints);
    // Damping; read when the body is made.
    float Drag = 0.0f;
    float AngularDrag = 0.05f;
    float Friction = 0.5f;

    glm::vec3 Velocity() const;
    void SetVelocity(glm::vec3 velocity);
    glm::vec3 AngularVelocity() const;
    void SetAngularVelocity(glm::vec3 velocity);

    // The body's pose (the object's until a body exists). Setting teleports body and object.
    glm::vec3 Position() const;
    void SetPosition(glm::vec3 position);
    glm::quat Rotation() const;
    void SetRotation(glm::quat rotation);
    // Physics moves, carried out by the next step (the last call before it wins).
    void MovePosition(glm::vec3 position);
    void MoveRotation(glm::quat rotation);

    void AddForce(glm::vec3 force);
    // An angular impulse in world space.
    void AddTorqueImpulse(glm::vec3 impulse);

    // The collider whose body this is, or nullptr.
    Collider* AttachedCollider() const;

    void Awake() override;
    void OnDestroy() override;

private:
    friend class Collider;
    friend class PhysicsSystem;
    BodyId LiveBody() const;
    void RecreateColliders();

    float _mass = 1.0f;
    bool _useGravity = true;
    bool _isKinematic = false;
    uint8_t _constraints = ConstraintNone;
    ComponentId _collider;
};

}  // namespace engine
