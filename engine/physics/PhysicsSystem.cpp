// Physics system: collider bodies, transform sync around each step, event delivery, queries.
#include "engine/physics/PhysicsSystem.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"

#include <glm/common.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <atomic>

namespace engine {

namespace {

std::atomic<uint64_t> g_nextSerial{1};
// The newest system: bodies ask for their system many times per step, and the type check
// behind a cast costs more than the step's own work for them.
PhysicsSystem* g_newest = nullptr;

CollisionKind KindOf(const ContactEvent& e) {
    switch (e.Phase) {
        case ContactPhase::Enter:
            return e.IsTrigger ? CollisionKind::TriggerEnter : CollisionKind::CollisionEnter;
        case ContactPhase::Stay:
            return e.IsTrigger ? CollisionKind::TriggerStay : CollisionKind::CollisionStay;
        case ContactPhase::Exit:
            break;
    }
    return e.IsTrigger ? CollisionKind::TriggerExit : CollisionKind::CollisionExit;
}

}  // namespace

PhysicsSystem::PhysicsSystem(Engine& engine) : _engine(&engine), _serial(g_nextSerial++) {
    if (engine.Physics() != nullptr) {
        Log().warn("physics: a second physics system replaces the engine's first one");
    }
    engine.SetPhysics(this);
    g_newest = this;
}

PhysicsSystem::~PhysicsSystem() {
    if (g_newest == this) {
        g_newest = nullptr;
    }
    // Colliders that outlive the system find no physics and keep no body.
    if (Engine::Current() == _engine && _engine->Physics() == this) {
        _engine->SetPhysics(nullptr);
    }
}

PhysicsSystem* PhysicsSystem::Current() {
    Engine* e = Engine::Current();
    if (e == nullptr || e->Physics() == nullptr) {
        return nullptr;
    }
    if (g_newest != nullptr && e->Physics() == static_cast<PhysicsHook*>(g_newest)) {
        return g_newest;
    }
    return dynamic_cast<PhysicsSystem*>(e->Physics());
}

Collider* PhysicsSystem::ColliderOf(BodyId body) const {
    if (!_world.IsValid(body) || body.Index >= _colliderOfBody.size()) {
        return nullptr;
    }
    // Only colliders are filed there, and the id's generation proves it is still that one.
    return static_cast<Collider*>(ResolveComponent(_colliderOfBody[body.Index]));
}

void PhysicsSystem::Attach(Collider& c) {
    if (c.Body()) {
        return;
    }
    GameObject& object = c.GetGameObject();
    Transform& t = object.GetTransform();
    BodyDesc d;
    d.Shape = c.Shape();
    d.Shape.Center = c.Center();
    d.Position = t.Position();
    d.Rotation = t.Rotation();
    d.Scale = t.LossyScale();
    d.IsTrigger = c.IsTrigger();
    d.UserId = UserIdOf(object.Id());
    c._drivenByRigidbody = false;
    c._moving = false;
    Rigidbody* rb = d.Shape.Type == ShapeType::Mesh ? nullptr : object.GetComponent<Rigidbody>();
    if (rb != nullptr && !rb->IsDestroying()) {
        Collider* owner = rb->AttachedCollider();
        if (owner == nullptr || owner == &c) {
            rb->_collider = c.Id();
            c._drivenByRigidbody = true;
            d.Mass = rb->Mass();
            d.IsKinematic = rb->IsKinematic();
            d.UseGravity = rb->UseGravity();
            d.Constraints = rb->Constraints();
            d.LinearDamping = rb->Drag;
            d.AngularDamping = rb->AngularDrag;
            d.Friction = rb->Friction;
        } else {
            // A further collider of a moving object rides along with it.
            d.Mass = 1.0f;
            d.IsKinematic = true;
        }
        c._moving = true;
    }
    c._body = _world.CreateBody(d);
    c._serial = _serial;
    if (_colliderOfBody.size() <= c._body.Index) {
        _colliderOfBody.resize(c._body.Index + 1);
    }
    _colliderOfBody[c._body.Index] = c.Id();
    c._syncedPosition = d.Position;
    c._syncedRotation = d.Rotation;
    c._syncedScale = d.Scale;
    c._drawFromPosition = d.Position;
    c._drawFromRotation = d.Rotation;
    c._stepEndRotation = d.Rotation;
    if (c._moving) {
        _moving.push_back(c.Id());
    }
    c.BodyCreated();
}

void PhysicsSystem::Detach(Collider& c) {
    const BodyId body = c.Body();
    if (!body) {
        return;
    }
    _world.RemoveBody(body);
    _colliderOfBody[body.Index] = ComponentId{};
    c._body = BodyId{};
    c._moving = false;
    if (c._drivenByRigidbody) {
        if (Rigidbody* rb = c.GetGameObject().GetComponent<Rigidbody>();
            rb != nullptr && rb->_collider == c.Id()) {
            rb->_collider = ComponentId{};
        }
        c._drivenByRigidbody = false;
    }
}

void PhysicsSystem::Step(float dt) {
    // Moving colliders whose objects were moved by hand since the last step jump there.
    std::erase_if(_moving, [](ComponentId id) {
        auto* c = static_cast<Collider*>(ResolveComponent(id));  // only colliders are listed
        return c == nullptr || !c->_moving || !c->Body();
    });
    for (ComponentId id : _moving) {
        auto* c = static_cast<Collider*>(ResolveComponent(id));
        const Transform& t = c->GetTransform();
        const glm::vec3 p = t.Position();
        const glm::quat r = t.Rotation();
        const glm::vec3 s = t.LossyScale();
        // A Rigidbody's object moved by hand teleports its body; a collider riding along on a
        // moving object is carried there, pushing what it meets.
        const bool teleport = c->_drivenByRigidbody;
        // Drawing runs from here to the pose after the step: a body moved through the physics
        // (MovePosition) slides from its last pose, one put somewhere by hand starts there,
        // and turns since the last step are drawn as they happen.
        c->_drawFromPosition = p;
        c->_drawFromRotation = r != c->_syncedRotation ? r : c->_stepEndRotation;
        if (p != c->_syncedPosition) {
            teleport ? _world.SetPosition(c->_body, p) : _world.MovePosition(c->_body, p);
        }
        if (r != c->_syncedRotation) {
            teleport ? _world.SetRotation(c->_body, r) : _world.MoveRotation(c->_body, r);
        }
        if (s != c->_syncedScale) {
            _world.SetScale(c->_body, s);
            c->_syncedScale = s;
        }
        c->_restingBeforeStep = !_world.IsAwake(c->_body);
    }
    _world.Step(dt);
    for (ComponentId id : _moving) {
        auto* c = static_cast<Collider*>(ResolveComponent(id));
        // A body that slept through the step did not move: its object already holds its pose.
        // One that falls asleep in this step still writes, whenever in the step that happens.
        if (c->_restingBeforeStep && !_world.IsAwake(c->_body)) {
            c->_drawFromRotation = c->_syncedRotation;
            c->_stepEndRotation = c->_syncedRotation;
            continue;
        }
        Transform& t = c->GetTransform();
        const glm::vec3 p = _world.Position(c->_body);
        const glm::quat r = _world.Rotation(c->_body);
        t.SetPosition(p);
        t.SetRotation(r);
        // Read back what the transform holds, so float round trips through a parent do not
        // look like a move next step.
        c->_syncedPosition = t.Position();
        c->_syncedRotation = t.Rotation();
        c->_stepEndRotation = c->_syncedRotation;
    }
    const auto events = _world.Events();
    _pending.assign(events.begin(), events.end());
}

void PhysicsSystem::DispatchEvents() {
    std::vector<ContactEvent> events;
    events.swap(_pending);
    for (const ContactEvent& e : events) {
        const CollisionKind kind = KindOf(e);
        const glm::vec3 point = e.IsTrigger ? glm::vec3(0.0f) : e.Point;
        const glm::vec3 normal = e.IsTrigger ? glm::vec3(0.0f) : e.Normal;
        // Handlers may remove colliders: look both up again before each delivery.
        Collider* a = ColliderOf(e.A);
        Collider* b = ColliderOf(e.B);
        if (a == nullptr || b == nullptr) {
            continue;
        }
        if (!a->GetGameObject().WantsCollision(kind) && !b->GetGameObject().WantsCollision(kind)) {
            continue;
        }
        CollisionInfo toA;
        toA.Other = b->GetGameObject().Id();
        toA.OtherCollider = b->Id();
        toA.ThisCollider = a->Id();
        toA.Point = point;
        toA.Normal = normal;
        a->GetGameObject().SendCollision(kind, toA);
        a = ColliderOf(e.A);
        b = ColliderOf(e.B);
        if (a == nullptr || b == nullptr) {
            continue;
        }
        CollisionInfo toB;
        toB.Other = a->GetGameObject().Id();
        toB.OtherCollider = a->Id();
        toB.ThisCollider = b->Id();
        toB.Point = point;
        toB.Normal = -normal;
        b->GetGameObject().SendCollision(kind, toB);
    }
}

void PhysicsSystem::OnObjectDestroyed(GameObjectId /*id*/) {
    // Colliders take their bodies out in OnDisable/OnDestroy, which the sweep runs next.
}

std::vector<Collider*> PhysicsSystem::OverlapSphere(glm::vec3 center, float radius,
                                                    QueryTriggers triggers) const {
    std::vector<Collider*> out;
    for (BodyId id : _world.OverlapSphere(center, radius, triggers)) {
        if (Collider* c = ColliderOf(id)) {
            out.push_back(c);
        }
    }
    return out;
}

std::optional<RaycastHit> PhysicsSystem::Raycast(glm::vec3 origin, glm::vec3 direction,
                                                 float maxDistance, QueryTriggers triggers) const {
    auto hit = _world.RayCast(origin, direction, maxDistance, triggers);
    if (!hit) {
        return std::nullopt;
    }
    Collider* c = ColliderOf(hit->Body);
    if (c == nullptr) {
        return std::nullopt;
    }
    return RaycastHit{c, hit->Point, hit->Normal, hit->Distance};
}

}  // namespace engine

namespace engine {

namespace {

// Whether the collider's object still holds the pose the last step wrote.
bool HoldsStepPose(const Collider& c, const Transform& t, glm::vec3 synced, glm::quat rotation) {
    return c.IsActiveAndEnabled() && t.Position() == synced && t.Rotation() == rotation;
}

}  // namespace

bool PhysicsSystem::DrawnPose(const GameObject& object, float alpha, glm::vec3& position,
                              glm::quat& rotation) const {
    const Rigidbody* rb = object.GetComponent<Rigidbody>();
    const Collider* c = rb != nullptr ? rb->AttachedCollider() : nullptr;
    if (c == nullptr || !c->_moving || !c->_drivenByRigidbody || !c->Body() ||
        !HoldsStepPose(*c, c->GetTransform(), c->_syncedPosition, c->_syncedRotation)) {
        return false;
    }
    position = glm::mix(c->_drawFromPosition, c->_syncedPosition, alpha);
    rotation = glm::slerp(c->_drawFromRotation, c->_syncedRotation, alpha);
    return true;
}

void PhysicsSystem::ForEachDrawnPose(
    float alpha,
    const std::function<void(const GameObject&, const glm::vec3&, const glm::quat&)>& fn) const {
    for (ComponentId id : _moving) {
        const auto* c = static_cast<const Collider*>(ResolveComponent(id));
        if (c == nullptr || !c->_moving || !c->_drivenByRigidbody || !c->Body()) {
            continue;
        }
        const Transform& t = c->GetTransform();
        if (!HoldsStepPose(*c, t, c->_syncedPosition, c->_syncedRotation)) {
            continue;
        }
        if (c->_drawFromPosition == c->_syncedPosition &&
            c->_drawFromRotation == c->_syncedRotation) {
            continue;  // did not move: drawn where it is anyway
        }
        fn(c->GetGameObject(), glm::mix(c->_drawFromPosition, c->_syncedPosition, alpha),
           glm::slerp(c->_drawFromRotation, c->_syncedRotation, alpha));
    }
}

}  // namespace engine
