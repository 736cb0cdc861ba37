// Bullet-backed physics world: body slots, shapes, motion state and moves, the step.
#include "engine/physics/PhysicsWorld.h"

#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorldImpl.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace engine {

using physics_detail::Body;
using physics_detail::Finite;
using physics_detail::RebuildableMesh;
using physics_detail::ToBt;
using physics_detail::ToGlm;

namespace {

// Keeps bodies in numbered slots and translates calls on their ids into changes of Bullet objects.
// Changes of shape, mass or kinematic state go through ApplyState, which takes the body out of
// Bullet's world and files it again. SetPosition and SetRotation act at once, while MovePosition
// and MoveRotation only store a target. Step then applies the stored targets, advances Bullet once
// and gathers the contact events. The Bullet transform sits at the shape's centre, so poses are
// converted from and to the caller's origin on the way.
constexpr float kMinSize = 0.001f;
// Goes into Bullet's global gDeactivationTime, so it holds for every Bullet world in the process.
constexpr float kSecondsBeforeSleep = 0.5f;
constexpr float kSleepLinearSpeed = 0.1f;   // m/s
constexpr float kSleepAngularSpeed = 0.1f;  // rad/s

float SafeSize(float v, const char* what) {
    // NaN compares false with everything, so the range test alone would let it through. Infinity,
    // zero, negatives and sizes such as 0.0005 also end up as 0.001.
    if (!std::isfinite(v) || v < kMinSize) {
        Log().warn("physics: {} {} is not a positive size; using {}", what, v, kMinSize);
        return kMinSize;
    }
    return v;
}

}  // namespace

PhysicsWorld::Impl::Impl() {
    physics_detail::InstallContactFixup();
    // Balls against boxes (diggers in the ground's trigger boxes, against trees) would go
    // through the general convex solver, which costs many times the closed form.
    BoxSphere.m_swapped = true;
    // The dispatcher looks algorithms up by the ordered pair of shape types, so each pair is
    // registered both ways round; the swapped function serves the order with the box first.
    Dispatch.registerCollisionCreateFunc(SPHERE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &SphereBox);
    Dispatch.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE, &BoxSphere);
    // Balls on the ground's meshes: the same ball-triangle test without an algorithm made
    // and freed for every triangle.
    MeshSphere.m_swapped = true;
    Dispatch.registerCollisionCreateFunc(SPHERE_SHAPE_PROXYTYPE, TRIANGLE_MESH_SHAPE_PROXYTYPE,
                                         &SphereMesh);
    Dispatch.registerCollisionCreateFunc(TRIANGLE_MESH_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE,
                                         &MeshSphere);
    // Bullet lets a body sleep after two seconds below 0.8 m/s; bodies here settle on flat
    // ground within a few steps, so a shorter wait below a lower speed puts resting ones
    // to sleep sooner without catching one that is still being pushed somewhere.
    gDeactivationTime = kSecondsBeforeSleep;
    // Bullet keeps these as plain pointers, so they must outlive the world.
    World = std::make_unique<physics_detail::MovingBodiesWorld>(&Dispatch, &Broadphase, &Solver,
                                                                &Config);
    World->setGravity(ToBt(GravityValue));
    // Thousands of ground blocks never move; their boxes are refreshed when they change.
    World->setForceUpdateAllAabbs(false);
    // No body uses swept (continuous) collision, so moving boxes need not be stretched
    // over the next step's motion, which re-filed them in the broadphase on every step.
    World->getDispatchInfo().m_useContinuous = false;
    // Slot 0 stays empty because index 0 is the null BodyId; the first body gets index 1.
    Slots.emplace_back();
}

// Bodies leave the world while they are still alive, since Bullet holds only raw pointers to them.
// A body without a shape was never added and is skipped.
PhysicsWorld::Impl::~Impl() {
    for (Slot& s : Slots) {
        if (s.B && s.B->InWorld) {
            World->removeRigidBody(s.B->Rigid.get());
        }
    }
}

// Replacing the primitive frees the old shape while an existing Bullet body still points to it, so
// ApplyState must run before anything uses that body's shape again.
void PhysicsWorld::Impl::BuildPrimitive(Body& b) {
    const ShapeDesc& s = b.Shape;
    switch (s.Type) {
        case ShapeType::Box:
            b.Primitive = std::make_unique<btBoxShape>(
                btVector3(SafeSize(s.HalfExtents.x, "box half extent"),
                          SafeSize(s.HalfExtents.y, "box half extent"),
                          SafeSize(s.HalfExtents.z, "box half extent")));
            break;
        case ShapeType::Sphere:
            b.Primitive = std::make_unique<btSphereShape>(SafeSize(s.Radius, "sphere radius"));
            break;
        case ShapeType::Capsule: {
            const float r = SafeSize(s.Radius, "capsule radius");
            // Bullet's capsule height covers only the cylinder between the caps. Radius 0.5 and
            // height 2 give a cylinder of 1; height 0.6 is raised to 1, which leaves a cylinder of
            // 0, a ball.
            const float h = std::isfinite(s.Height) ? std::max(s.Height, 2 * r) : 2 * r;
            b.Primitive = std::make_unique<btCapsuleShape>(r, h - 2 * r);
            break;
        }
        case ShapeType::Mesh:
            break;
    }
    if (btCollisionShape* shape = b.CollisionShape()) {
        // A new shape starts at scale 1, so the body's scale has to be set again after each
        // rebuild.
        shape->setLocalScaling(ToBt(b.Scale));
    }
}

// Rebuilds the Bullet side of a body from its description. Bullet decides when a body is added
// whether it belongs in the non-static list and which filter bits its proxy carries, so a change
// between static, kinematic and dynamic needs the removal and the new add. A dynamic body keeps
// its velocity except on frozen axes; others lose it.
void PhysicsWorld::Impl::ApplyState(Body& b) {
    btRigidBody* rb = b.Rigid.get();
    const bool wasIn = b.InWorld;
    if (wasIn) {
        World->removeRigidBody(rb);
        b.InWorld = false;
    }
    int flags = rb->getCollisionFlags();
    // Both bits are cleared first so that a property switched off since the last call does not
    // linger.
    flags &= ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    if (b.Kinematic && !b.IsMesh()) {
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    }
    if (b.Trigger) {
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    }
    if (b.IsMesh()) {
        // Bullet calls its global contact-added callback only for contacts where one of the bodies
        // carries this flag.
        flags |= btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    }
    rb->setCollisionFlags(flags);
    // Null for a mesh without triangles. Such a body keeps its slot but stays out of the world
    // until ApplyState runs with a shape.
    btCollisionShape* shape = b.CollisionShape();
    if (shape) {
        rb->setCollisionShape(shape);
    }
    if (b.IsDynamic() && shape) {
        btVector3 inertia(0, 0, 0);
        shape->calculateLocalInertia(b.Mass, inertia);
        rb->setMassProps(b.Mass, inertia);
    } else {
        rb->setMassProps(0, btVector3(0, 0, 0));
        rb->setLinearVelocity(btVector3(0, 0, 0));
        rb->setAngularVelocity(btVector3(0, 0, 0));
    }
    // setMassProps marks mass-0 bodies static; a kinematic body must not carry that mark
    // or Bullet never derives its velocity from its moves.
    if (b.Kinematic && !b.IsMesh()) {
        rb->setCollisionFlags(rb->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT);
    }
    rb->updateInertiaTensor();
    ApplyFactors(b);
    // Without this flag, adding the body or changing the world's gravity would overwrite the
    // body's own value and give weight to one with UseGravity off.
    rb->setFlags(rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    // Has to follow setMassProps, because Bullet turns the acceleration into a force using the
    // mass the body has at this moment.
    rb->setGravity(b.UseGravity && b.IsDynamic() ? ToBt(GravityValue) : btVector3(0, 0, 0));
    if (b.IsStatic()) {
        // The island manager walks only non-static bodies, so no step would write these marks for
        // a static one.
        rb->setIslandTag(-1);
        rb->setCompanionId(-2);
    }
    if (shape) {
        // Broadphase pairs: everything except two static bodies, told apart by the proxies'
        // filter bits alone. The dispatcher decides the rest each step.
        const int group =
            b.IsStatic() ? btBroadphaseProxy::StaticFilter : btBroadphaseProxy::DefaultFilter;
        // The XOR takes the static bit out of the full mask. With group 2 and mask -3, two static
        // bodies give 2 & -3 = 0 and no pair, while a default body of group 1 gives 1 & -3 = 1 and
        // is paired.
        const int mask = b.IsStatic()
                             ? btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter
                             : btBroadphaseProxy::AllFilter;
        World->addRigidBody(rb, group, mask);
        b.InWorld = true;
        // Dynamic bodies at rest fall asleep and leave the narrowphase; moves, forces,
        // changed ground and awake neighbours wake them. Kinematic bodies stay awake, or
        // Bullet would stop deriving their velocity from their moves.
        if (b.Kinematic) {
            rb->forceActivationState(DISABLE_DEACTIVATION);
        } else if (b.IsDynamic()) {
            rb->setSleepingThresholds(kSleepLinearSpeed, kSleepAngularSpeed);
            // The plain setActivationState refuses to leave DISABLE_DEACTIVATION, so a body that
            // was kinematic until now would never sleep without the forced call.
            rb->forceActivationState(ACTIVE_TAG);
            rb->setDeactivationTime(0);
        }
        World->updateSingleAabb(rb);
    }
}

// Turns the freeze bits into per-axis factors of 0 or 1 and strips the velocity the body already
// has on frozen axes. With FreezePositionY set, the linear factor is (1, 0, 1) and a velocity of
// (3, -2, 1) becomes (3, 0, 1).
void PhysicsWorld::Impl::ApplyFactors(Body& b) {
    btRigidBody* rb = b.Rigid.get();
    const uint8_t c = b.Constraints;
    const btVector3 lin((c & FreezePositionX) ? 0 : 1, (c & FreezePositionY) ? 0 : 1,
                        (c & FreezePositionZ) ? 0 : 1);
    const btVector3 ang((c & FreezeRotationX) ? 0 : 1, (c & FreezeRotationY) ? 0 : 1,
                        (c & FreezeRotationZ) ? 0 : 1);
    rb->setLinearFactor(lin);
    rb->setAngularFactor(ang);
    rb->setLinearVelocity(rb->getLinearVelocity() * lin);
    rb->setAngularVelocity(rb->getAngularVelocity() * ang);
}

void PhysicsWorld::Impl::ListMove(Body& b) {
    // A position and a rotation move before the same step share one entry; the flag keeps the body
    // from being listed twice.
    if (!b.MovePending) {
        b.MovePending = true;
        PendingMoves.push_back(b.Index);
    }
}

void PhysicsWorld::Impl::ApplyMoves() {
    for (const uint32_t index : PendingMoves) {
        Body* b = Slots[index].B.get();
        // The list holds slot indices, so a body may have been removed since, or its slot given to
        // a new one. An empty slot or a cleared flag marks an entry with nothing left to do.
        if (!b || !b->MovePending) {
            continue;
        }
        b->MovePending = false;
        // SetPosition and SetRotation drop a target without unlisting the body, so a listed body
        // can have none.
        if (!b->HasMoveTarget && !b->HasRotateTarget) {
            continue;
        }
        const btTransform& now = b->Rigid->getWorldTransform();
        // The half without a target comes from the current pose. In a pure rotation the caller's
        // origin stays put and the centre swings: with origin (5, 0, 0) and offset (0, 1, 0), a
        // quarter turn about z puts the Bullet body at (4, 0, 0).
        const btVector3 origin = b->HasMoveTarget ? b->MoveTarget : ToBt(b->OriginOf(now));
        const btQuaternion rotation = b->HasRotateTarget ? b->RotateTarget : now.getRotation();
        const btTransform t = b->Placed(origin, rotation);
        b->HasMoveTarget = b->HasRotateTarget = false;
        Wake(*b);
        b->Rigid->setWorldTransform(t);
        // Kinematic bodies keep their old interpolation transform: Bullet turns the
        // difference into the velocity that pushes what they meet.
        if (!b->Kinematic) {
            b->Rigid->setInterpolationWorldTransform(t);
        }
        // Moving bodies get their boxes from the step itself; only a sleeping one that
        // Bullet will not refresh needs it here.
        if (!b->Rigid->isActive()) {
            RefreshAabb(*b);
        }
    }
    PendingMoves.clear();
}

namespace {

// After the shape's offset changed (new centre or scale): the caller's origin stays put.
void KeepOrigin(Body& b, glm::vec3 origin) {
    // The origin must have been read before the offset changed. For a shape centre of (0, 1, 0)
    // and an unrotated body at the world origin, going from scale 1 to 2 moves the Bullet body
    // from y = 1 to y = 2.
    const btTransform t = b.Placed(ToBt(origin), b.Rigid->getWorldTransform().getRotation());
    b.Rigid->setWorldTransform(t);
    // Matching transforms keep a kinematic body from turning this correction into a velocity.
    b.Rigid->setInterpolationWorldTransform(t);
}

}  // namespace

PhysicsWorld::PhysicsWorld() : _impl(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::SetGravity(glm::vec3 gravity) {
    if (!Finite(gravity)) {
        Log().warn("physics: ignoring non-finite gravity");
        return;
    }
    _impl->GravityValue = gravity;
    _impl->World->setGravity(ToBt(gravity));
    // Bodies ignore the world's gravity because of BT_DISABLE_WORLD_GRAVITY, so each one that
    // falls is told separately. Bodies that become dynamic later pick up GravityValue in
    // ApplyState.
    for (auto& s : _impl->Slots) {
        if (s.B && s.B->IsDynamic() && s.B->UseGravity) {
            s.B->Rigid->setGravity(ToBt(gravity));
        }
    }
}

glm::vec3 PhysicsWorld::Gravity() const {
    return _impl->GravityValue;
}

BodyId PhysicsWorld::CreateBody(const BodyDesc& desc) {
    Impl& w = *_impl;
    uint32_t index;
    // The slot freed last is reused first. RemoveBody has already raised its generation, so ids of
    // the former body do not match the new one.
    if (!w.FreeSlots.empty()) {
        index = w.FreeSlots.back();
        w.FreeSlots.pop_back();
    } else {
        index = static_cast<uint32_t>(w.Slots.size());
        w.Slots.emplace_back();
    }
    // Bodies live on the heap so that their addresses, one of which Bullet keeps as the user
    // pointer, survive growth of the slot array.
    auto body = std::make_unique<Body>();
    Body& b = *body;
    b.Index = index;
    // A caller without an identity gets the slot index, so a body in slot 7 has user id 7.
    b.User = desc.UserId != 0 ? desc.UserId : index;
    b.Shape = desc.Shape;
    b.Scale = Finite(desc.Scale) ? desc.Scale : glm::vec3(1.0f);
    b.Mass = std::isfinite(desc.Mass) && desc.Mass > 0 ? desc.Mass : 0.0f;
    b.Kinematic = desc.IsKinematic;
    b.UseGravity = desc.UseGravity;
    b.Trigger = desc.IsTrigger;
    b.Constraints = desc.Constraints;
    if (b.IsMesh()) {
        b.Mesh = std::make_unique<RebuildableMesh>();
        // A mesh is static whatever the description says; its mass and kinematic flag are dropped.
        b.Kinematic = false;
        b.Mass = 0.0f;
    } else {
        w.BuildPrimitive(b);
    }
    const btTransform start =
        b.Placed(ToBt(Finite(desc.Position) ? desc.Position : glm::vec3(0.0f)),
                 ToBt(glm::normalize(desc.Rotation)));
    // Mass 0 is provisional, as ApplyState below sets the real mass and inertia. With no motion
    // state, Bullet's world transform is itself the pose that Position and Rotation read.
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, b.CollisionShape());
    info.m_startWorldTransform = start;
    info.m_friction = desc.Friction;
    info.m_restitution = desc.Restitution;
    info.m_linearDamping = desc.LinearDamping;
    info.m_angularDamping = desc.AngularDamping;
    b.Rigid = std::make_unique<btRigidBody>(info);
    b.Rigid->setUserPointer(&b);
    w.Slots[index].B = std::move(body);
    ++w.Live;
    w.ApplyState(b);
    return {index, w.Slots[index].Gen};
}

void PhysicsWorld::RemoveBody(BodyId id) {
    Impl& w = *_impl;
    Body* b = w.Get(id);
    if (!b) {
        return;
    }
    if (b->InWorld) {
        // Sleeping bodies that rest on this one have to wake, or they would stay hanging where it
        // was.
        w.WakeAround(*b);
        w.World->removeRigidBody(b->Rigid.get());
    }
    Impl::Slot& s = w.Slots[id.Index];
    // Frees the Bullet body, so this must come after its removal from the world.
    s.B.reset();
    // Makes outstanding ids stale: once slot 3 goes from generation 5 to 6, the id {3, 5} no
    // longer finds anything.
    ++s.Gen;
    w.FreeSlots.push_back(id.Index);
    --w.Live;
}

bool PhysicsWorld::IsValid(BodyId id) const {
    return _impl->Get(id) != nullptr;
}
size_t PhysicsWorld::BodyCount() const {
    return _impl->Live;
}

void PhysicsWorld::SetShape(BodyId id, const ShapeDesc& shape) {
    Body* b = _impl->Get(id);
    if (!b || b->IsMesh() || shape.Type == ShapeType::Mesh) {
        Log().warn("physics: SetShape cannot turn a body into or out of a mesh collider");
        return;
    }
    // Origin subtracts the offset of the current shape, so it has to be read before Shape is
    // replaced.
    const glm::vec3 origin = b->Origin();
    b->Shape = shape;
    _impl->BuildPrimitive(*b);
    KeepOrigin(*b, origin);
    _impl->ApplyState(*b);
}

void PhysicsWorld::SetPosition(BodyId id, glm::vec3 position) {
    Body* b = _impl->Get(id);
    if (!b || !Finite(position)) {
        return;
    }
    const btTransform t = b->Placed(ToBt(position), b->Rigid->getWorldTransform().getRotation());
    b->Rigid->setWorldTransform(t);
    // Setting both transforms makes this a jump. If the old one stayed, a kinematic body would
    // derive a huge velocity from the distance and fling away what it meets.
    b->Rigid->setInterpolationWorldTransform(t);
    // A move queued earlier would pull the body away again in the next step. A queued rotation
    // stays.
    b->HasMoveTarget = false;
    Impl::Wake(*b);
    // The step refreshes boxes only for active non-static bodies, so a static one would keep its
    // old box in the broadphase.
    _impl->RefreshAabb(*b);
}

void PhysicsWorld::SetRotation(BodyId id, glm::quat rotation) {
    Body* b = _impl->Get(id);
    if (!b || !std::isfinite(rotation.w) || glm::length(rotation) < 1e-6f) {
        return;
    }
    // Turns about the caller's origin, not about the shape's centre.
    const btTransform t = b->Placed(ToBt(b->Origin()), ToBt(glm::normalize(rotation)));
    b->Rigid->setWorldTransform(t);
    b->Rigid->setInterpolationWorldTransform(t);
    b->HasRotateTarget = false;
    Impl::Wake(*b);
    _impl->RefreshAabb(*b);
}

glm::vec3 PhysicsWorld::Position(BodyId id) const {
    const Body* b = _impl->Get(id);
    return b ? b->Origin() : glm::vec3(0.0f);
}

glm::quat PhysicsWorld::Rotation(BodyId id) const {
    const Body* b = _impl->Get(id);
    return b ? ToGlm(b->Rigid->getWorldTransform().getRotation()) : glm::quat(1, 0, 0, 0);
}

// Only records the target: Position returns the old place until the next Step, and a second call
// before then replaces the first. A kinematic body moved this way gets a velocity and pushes what
// it meets, unlike with SetPosition.
void PhysicsWorld::MovePosition(BodyId id, glm::vec3 position) {
    Body* b = _impl->Get(id);
    if (!b || !Finite(position)) {
        return;
    }
    b->MoveTarget = ToBt(position);
    b->HasMoveTarget = true;
    _impl->ListMove(*b);
}

void PhysicsWorld::MoveRotation(BodyId id, glm::quat rotation) {
    Body* b = _impl->Get(id);
    if (!b || !std::isfinite(rotation.w) || glm::length(rotation) < 1e-6f) {
        return;
    }
    b->RotateTarget = ToBt(glm::normalize(rotation));
    b->HasRotateTarget = true;
    _impl->ListMove(*b);
}

void PhysicsWorld::SetScale(BodyId id, glm::vec3 scale) {
    Body* b = _impl->Get(id);
    if (!b || !Finite(scale) || b->IsMesh()) {
        return;
    }
    // Mirrored and flat scales are made usable: (-2, 0, 1) becomes (2, 0.001, 1). The comparison
    // below uses this result, so asking for -2 on an axis already at 2 changes nothing and wakes
    // nobody.
    const glm::vec3 safe = glm::max(glm::abs(scale), glm::vec3(kMinSize));
    if (safe == b->Scale) {
        return;
    }
    // Has to be read before Scale changes, because the offset is scaled with the body.
    const glm::vec3 origin = b->Origin();
    b->Scale = safe;
    KeepOrigin(*b, origin);
    // A grown body may now reach into what it rested on (and a shrunk one lose it).
    Impl::Wake(*b);
    _impl->WakeAround(*b);
    if (btCollisionShape* shape = b->CollisionShape()) {
        shape->setLocalScaling(ToBt(safe));
        if (b->IsDynamic()) {
            btVector3 inertia(0, 0, 0);
            // Inertia depends on size even at equal mass: a box with all sides doubled resists
            // turning four times as much. The body stays in the world, as its kind and filter bits
            // do not change.
            shape->calculateLocalInertia(b->Mass, inertia);
            b->Rigid->setMassProps(b->Mass, inertia);
            b->Rigid->updateInertiaTensor();
        }
    }
    _impl->RefreshAabb(*b);
}

glm::vec3 PhysicsWorld::Scale(BodyId id) const {
    const Body* b = _impl->Get(id);
    return b ? b->Scale : glm::vec3(1.0f);
}

void PhysicsWorld::SetLinearVelocity(BodyId id, glm::vec3 velocity) {
    Body* b = _impl->Get(id);
    if (b && b->IsDynamic() && Finite(velocity)) {
        Impl::Wake(*b);
        // The factor is 0 on frozen axes, so a caller cannot set a body moving along them.
        b->Rigid->setLinearVelocity(ToBt(velocity) * b->Rigid->getLinearFactor());
    }
}

void PhysicsWorld::SetAngularVelocity(BodyId id, glm::vec3 velocity) {
    Body* b = _impl->Get(id);
    if (b && b->IsDynamic() && Finite(velocity)) {
        Impl::Wake(*b);
        b->Rigid->setAngularVelocity(ToBt(velocity) * b->Rigid->getAngularFactor());
    }
}

glm::vec3 PhysicsWorld::LinearVelocity(BodyId id) const {
    const Body* b = _impl->Get(id);
    return b ? ToGlm(b->Rigid->getLinearVelocity()) : glm::vec3(0.0f);
}

glm::vec3 PhysicsWorld::AngularVelocity(BodyId id) const {
    const Body* b = _impl->Get(id);
    return b ? ToGlm(b->Rigid->getAngularVelocity()) : glm::vec3(0.0f);
}

void PhysicsWorld::AddForce(BodyId id, glm::vec3 force) {
    Body* b = _impl->Get(id);
    if (b && b->IsDynamic() && Finite(force)) {
        Impl::Wake(*b);
        // Bullet adds forces up and clears them at the end of stepSimulation, so a lasting push
        // must be added again before every step.
        b->Rigid->applyCentralForce(ToBt(force));
    }
}

void PhysicsWorld::AddTorqueImpulse(BodyId id, glm::vec3 impulse) {
    Body* b = _impl->Get(id);
    if (b && b->IsDynamic() && Finite(impulse)) {
        Impl::Wake(*b);
        // Takes effect on the angular velocity at once, unlike a force, and so does not depend on
        // the length of the next step.
        b->Rigid->applyTorqueImpulse(ToBt(impulse));
    }
}

void PhysicsWorld::SetMass(BodyId id, float mass) {
    Body* b = _impl->Get(id);
    if (!b || b->IsMesh() || !std::isfinite(mass)) {
        return;
    }
    // A negative mass counts as 0, which makes a body static unless it is kinematic. A kinematic
    // body only stores the value until it is released.
    b->Mass = std::max(mass, 0.0f);
    _impl->ApplyState(*b);
}

float PhysicsWorld::Mass(BodyId id) const {
    const Body* b = _impl->Get(id);
    return b ? b->Mass : 0.0f;
}

void PhysicsWorld::SetKinematic(BodyId id, bool kinematic) {
    Body* b = _impl->Get(id);
    if (!b || b->IsMesh() || b->Kinematic == kinematic) {
        return;
    }
    // The stored mass is left alone, so switching kinematic off makes a body of mass 2 dynamic
    // again with mass 2, and one of mass 0 static.
    b->Kinematic = kinematic;
    _impl->ApplyState(*b);
}

bool PhysicsWorld::IsKinematic(BodyId id) const {
    const Body* b = _impl->Get(id);
    return b && b->Kinematic;
}

void PhysicsWorld::SetUseGravity(BodyId id, bool useGravity) {
    Body* b = _impl->Get(id);
    if (!b) {
        return;
    }
    // Stored for bodies of every kind, so that a static or kinematic one has the right gravity if
    // it becomes dynamic later.
    b->UseGravity = useGravity;
    Impl::Wake(*b);
    b->Rigid->setGravity(useGravity && b->IsDynamic() ? ToBt(_impl->GravityValue)
                                                      : btVector3(0, 0, 0));
}

bool PhysicsWorld::UseGravity(BodyId id) const {
    const Body* b = _impl->Get(id);
    return b && b->UseGravity;
}

void PhysicsWorld::SetTrigger(BodyId id, bool trigger) {
    Body* b = _impl->Get(id);
    if (!b || b->Trigger == trigger) {
        return;
    }
    b->Trigger = trigger;
    // Filter bits do not depend on being a trigger, so the flag is changed in place, without the
    // removal and new add of ApplyState.
    int flags = b->Rigid->getCollisionFlags();
    if (trigger) {
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    } else {
        flags &= ~btCollisionObject::CF_NO_CONTACT_RESPONSE;
    }
    b->Rigid->setCollisionFlags(flags);
    // Whatever rested on it may now fall through.
    _impl->WakeAround(*b);
}

bool PhysicsWorld::IsTrigger(BodyId id) const {
    const Body* b = _impl->Get(id);
    return b && b->Trigger;
}

void PhysicsWorld::SetConstraints(BodyId id, uint8_t constraints) {
    Body* b = _impl->Get(id);
    if (!b) {
        return;
    }
    b->Constraints = constraints;
    Impl::Wake(*b);
    // Freezing an axis also stops the motion along it; releasing it later does not bring that
    // speed back.
    _impl->ApplyFactors(*b);
}

uint8_t PhysicsWorld::Constraints(BodyId id) const {
    const Body* b = _impl->Get(id);
    return b ? b->Constraints : uint8_t(ConstraintNone);
}

void PhysicsWorld::SetUserId(BodyId id, uint64_t user) {
    if (Body* b = _impl->Get(id)) {
        // As in CreateBody, 0 stands for the slot index, so passing 0 undoes an earlier user id.
        const uint64_t next = user != 0 ? user : id.Index;
        if (next != b->User) {
            b->User = next;
            _impl->UsersChanged = true;
        }
    }
}

uint64_t PhysicsWorld::UserId(BodyId id) const {
    const Body* b = _impl->Get(id);
    return b ? b->User : 0;
}

bool PhysicsWorld::IsAwake(BodyId id) const {
    const Body* b = _impl->Get(id);
    // Stale ids, static bodies and bodies without a shape count as not awake. Kinematic bodies in
    // the world always count as awake, since ApplyState disables their deactivation.
    return b && b->InWorld && !b->IsStatic() && b->Rigid->isActive();
}

// Searches the slots one by one, so the cost grows with their number. If several bodies share the
// user id, the lowest slot wins; no match gives the null id.
BodyId PhysicsWorld::FindByUser(uint64_t user) const {
    for (const auto& s : _impl->Slots) {
        if (s.B && s.B->User == user) {
            return _impl->IdOf(*s.B);
        }
    }
    return {};
}

void PhysicsWorld::Step(float dt) {
    Impl& w = *_impl;
    // A refused step leaves queued moves in place for the next valid one and does not count in
    // StepCount.
    if (!std::isfinite(dt) || dt < 0) {
        Log().warn("physics: ignoring a step of {} s", dt);
        return;
    }
    w.ForgetOldGround();
    // Must precede the simulation, which turns the distance a kinematic body was moved, divided by
    // dt, into its pushing velocity.
    w.ApplyMoves();
    // Zero substeps makes Bullet advance once by exactly dt, with no leftover time carried over
    // and no interpolation. Keeping the step length even is up to the caller.
    w.World->stepSimulation(dt, 0);
    ++w.Steps;
    w.GatherEvents();
}

uint64_t PhysicsWorld::StepCount() const {
    return _impl->Steps;
}

}  // namespace engine
