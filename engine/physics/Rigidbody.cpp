// Rigidbody component: kept settings forwarded to the body of its collider.
#include "engine/physics/Rigidbody.h"

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/scene/GameObject.h"

#include <cmath>

namespace engine {

namespace {

// Forwards a component's settings, pose and forces to the physics body that its collider owns.
// Each call looks the body up afresh through the collider id, then asks here for the world, which
// is null when there is no current physics system or the body id is null. That one null check
// covers every case without a live body. Settings are stored first and so outlast the body, pose
// calls fall back to the object's transform, and velocities and forces have nowhere to be kept.
PhysicsWorld* WorldOf(BodyId body) {
    PhysicsSystem* s = PhysicsSystem::Current();
    return (s != nullptr && body) ? &s->World() : nullptr;
}

}  // namespace

// Three things must hold: the id still resolves, the collider is marked as driven by a rigidbody,
// and it has a body at present.
Collider* Rigidbody::AttachedCollider() const {
    // _collider only ever names a collider; a stale id resolves to nothing.
    auto* c = static_cast<Collider*>(ResolveComponent(_collider));
    return (c != nullptr && c->_drivenByRigidbody && c->HasBody()) ? c : nullptr;
}

BodyId Rigidbody::LiveBody() const {
    const Collider* c = AttachedCollider();
    return c != nullptr ? c->Body() : BodyId{};
}

// Colliders without a body are left alone.
void Rigidbody::RecreateColliders() {
    for (Collider* c : GetGameObject().GetComponents<Collider>()) {
        if (c->HasBody()) {
            c->Recreate();
        }
    }
}

// Bodies made before this component woke are built again, so that the collider can take on these
// settings.
void Rigidbody::Awake() {
    RecreateColliders();
}

void Rigidbody::OnDestroy() {
    // Cleared before the rebuild, so that calls arriving meanwhile find no body.
    _collider = ComponentId{};
    if (!GetGameObject().IsDestroying()) {
        // The colliders stay behind as static bodies. The component is already marked, so
        // the new bodies do not pick it up again.
        RecreateColliders();
    }
}

void Rigidbody::SetMass(float mass) {
    // A rejected mass leaves the old one in force; zero is accepted.
    if (!std::isfinite(mass) || mass < 0) {
        return;
    }
    _mass = mass;
    const BodyId b = LiveBody();
    if (PhysicsWorld* w = WorldOf(b)) {
        w->SetMass(b, mass);
    }
}

void Rigidbody::SetUseGravity(bool useGravity) {
    _useGravity = useGravity;
    const BodyId b = LiveBody();
    if (PhysicsWorld* w = WorldOf(b)) {
        w->SetUseGravity(b, useGravity);
    }
}

void Rigidbody::SetIsKinematic(bool kinematic) {
    _isKinematic = kinematic;
    const BodyId b = LiveBody();
    if (PhysicsWorld* w = WorldOf(b)) {
        w->SetKinematic(b, kinematic);
    }
}

void Rigidbody::SetConstraints(uint8_t constraints) {
    _constraints = constraints;
    const BodyId b = LiveBody();
    if (PhysicsWorld* w = WorldOf(b)) {
        w->SetConstraints(b, constraints);
    }
}

glm::vec3 Rigidbody::Velocity() const {
    const BodyId b = LiveBody();
    const PhysicsWorld* w = WorldOf(b);
    return w != nullptr ? w->LinearVelocity(b) : glm::vec3(0.0f);
}

// Not stored: without a body the call has no effect, and a body made later doesn't receive this
// velocity.
void Rigidbody::SetVelocity(glm::vec3 velocity) {
    const BodyId b = LiveBody();
    if (PhysicsWorld* w = WorldOf(b)) {
        w->SetLinearVelocity(b, velocity);
    }
}

glm::vec3 Rigidbody::AngularVelocity() const {
    const BodyId b = LiveBody();
    const PhysicsWorld* w = WorldOf(b);
    return w != nullptr ? w->AngularVelocity(b) : glm::vec3(0.0f);
}

void Rigidbody::SetAngularVelocity(glm::vec3 velocity) {
    const BodyId b = LiveBody();
    if (PhysicsWorld* w = WorldOf(b)) {
        w->SetAngularVelocity(b, velocity);
    }
}

glm::vec3 Rigidbody::Position() const {
    const BodyId b = LiveBody();
    const PhysicsWorld* w = WorldOf(b);
    return w != nullptr ? w->Position(b) : GetTransform().Position();
}

// Moves the transform first, body or not, then the body, so the two agree without waiting for a
// step.
void Rigidbody::SetPosition(glm::vec3 position) {
    GetTransform().SetPosition(position);
    Collider* c = AttachedCollider();
    const BodyId b = LiveBody();
    if (PhysicsWorld* w = WorldOf(b)) {
        w->SetPosition(b, position);
        // A world here implies a non-null body id, which came from this collider, so c can't be
        // null. The value is read back from the transform, not taken from the argument, so that
        // the record equals what the transform itself returns.
        c->_syncedPosition = GetTransform().Position();
    }
}

glm::quat Rigidbody::Rotation() const {
    const BodyId b = LiveBody();
    const PhysicsWorld* w = WorldOf(b);
    return w != nullptr ? w->Rotation(b) : GetTransform().Rotation();
}

// Follows the same order as SetPosition, with the collider's rotation record updated last.
void Rigidbody::SetRotation(glm::quat rotation) {
    GetTransform().SetRotation(rotation);
    Collider* c = AttachedCollider();
    const BodyId b = LiveBody();
    if (PhysicsWorld* w = WorldOf(b)) {
        w->SetRotation(b, rotation);
        c->_syncedRotation = GetTransform().Rotation();
    }
}

// With a body, the transform is not touched here and the world receives the target; without one,
// the object jumps there at once.
void Rigidbody::MovePosition(glm::vec3 position) {
    const BodyId b = LiveBody();
    if (PhysicsWorld* w = WorldOf(b)) {
        w->MovePosition(b, position);
    } else {
        GetTransform().SetPosition(position);
    }
}

void Rigidbody::MoveRotation(glm::quat rotation) {
    const BodyId b = LiveBody();
    if (PhysicsWorld* w = WorldOf(b)) {
        w->MoveRotation(b, rotation);
    } else {
        GetTransform().SetRotation(rotation);
    }
}

// Like a velocity, a force given while there is no body is dropped, not saved up.
void Rigidbody::AddForce(glm::vec3 force) {
    const BodyId b = LiveBody();
    if (PhysicsWorld* w = WorldOf(b)) {
        w->AddForce(b, force);
    }
}

void Rigidbody::AddTorqueImpulse(glm::vec3 impulse) {
    const BodyId b = LiveBody();
    if (PhysicsWorld* w = WorldOf(b)) {
        w->AddTorqueImpulse(b, impulse);
    }
}

}  // namespace engine
