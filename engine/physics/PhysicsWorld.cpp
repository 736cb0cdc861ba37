// Bullet-backed physics world: body slots, per-step events from the manifolds, queries.
#include "engine/physics/PhysicsWorld.h"

#include "engine/core/Log.h"
#include "engine/physics/BulletMesh.h"
#include "engine/physics/GridBroadphase.h"
#include "engine/physics/SphereMeshCollision.h"

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>
#include <BulletCollision/CollisionDispatch/btSphereBoxCollisionAlgorithm.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace engine {

namespace {

using physics_detail::RebuildableMesh;

// A pair counts as touching when some contact point is closer than this (resting bodies sit
// a hair inside or outside each other). Triggers need an overlap deeper than that hair, so a
// body resting on ground does not "enter" a trigger volume whose top is that ground.
constexpr float kContactSlop = 0.01f;
constexpr float kMinSize = 0.001f;
constexpr float kSecondsBeforeSleep = 0.5f;
constexpr float kSleepLinearSpeed = 0.1f;   // m/s
constexpr float kSleepAngularSpeed = 0.1f;  // rad/s
// A cached contact point still has ground under it when a new triangle passes this close.
constexpr float kSupportTolerance = 0.002f;

btVector3 ToBt(glm::vec3 v) {
    return {v.x, v.y, v.z};
}
glm::vec3 ToGlm(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
btQuaternion ToBt(glm::quat q) {
    return {q.x, q.y, q.z, q.w};
}
glm::quat ToGlm(const btQuaternion& q) {
    return {q.w(), q.x(), q.y(), q.z()};
}

bool Finite(glm::vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

float SafeSize(float v, const char* what) {
    if (!std::isfinite(v) || v < kMinSize) {
        Log().warn("physics: {} {} is not a positive size; using {}", what, v, kMinSize);
        return kMinSize;
    }
    return v;
}

}  // namespace

namespace physics_detail {

struct Body {
    uint32_t Index = 0;
    uint64_t User = 0;
    ShapeDesc Shape;
    glm::vec3 Scale{1.0f};
    float Mass = 0.0f;
    bool Kinematic = false;
    bool UseGravity = true;
    bool Trigger = false;
    uint8_t Constraints = ConstraintNone;
    bool InWorld = false;
    bool HasMoveTarget = false;
    bool HasRotateTarget = false;
    bool MovePending = false;    // listed in PendingMoves
    bool GroundChanged = false;  // mesh replaced since the last step; listed in ChangedMeshes
    bool GroundGrew = false;     // ... and it reaches further or covers more than before
    // During ForgetOldGround: the grown mesh this sleeping body still rests on (slot index).
    uint32_t RestsOn = 0;
    btVector3 MoveTarget{0, 0, 0};
    btQuaternion RotateTarget{0, 0, 0, 1};
    std::unique_ptr<btCollisionShape> Primitive;
    std::unique_ptr<RebuildableMesh> Mesh;
    std::unique_ptr<btRigidBody> Rigid;

    bool IsMesh() const { return Shape.Type == ShapeType::Mesh; }
    bool IsDynamic() const { return !IsMesh() && Mass > 0.0f && !Kinematic; }
    bool IsStatic() const { return !IsDynamic() && !Kinematic; }
    btCollisionShape* CollisionShape() const {
        if (IsMesh()) {
            return Mesh->TriangleCount() > 0 ? Mesh->Shape() : nullptr;
        }
        return Primitive.get();
    }
    // A primitive's offset from the body origin (scaled with the body). The Bullet body sits at
    // the shape's centre instead of wrapping the shape in a compound, which would cost a compound
    // pass on every contact.
    btVector3 Offset() const {
        if (IsMesh() || !Finite(Shape.Center)) {
            return {0, 0, 0};
        }
        return ToBt(Shape.Center * Scale);
    }
    // Where the caller's origin is, given the Bullet transform.
    glm::vec3 OriginOf(const btTransform& t) const {
        // The basis turns the offset directly; no quaternion needs deriving from it.
        return ToGlm(t.getOrigin() - t.getBasis() * Offset());
    }
    // The Bullet transform that puts the caller's origin at `origin`.
    btTransform Placed(const btVector3& origin, const btQuaternion& rotation) const {
        return btTransform(rotation, origin + quatRotate(rotation, Offset()));
    }
    glm::vec3 Origin() const { return OriginOf(Rigid->getWorldTransform()); }
};

}  // namespace physics_detail

using physics_detail::Body;

namespace {

// Lets kinematic bodies meet static triggers (and kinematic triggers meet static bodies), which
// Bullet would otherwise skip as "two bodies that never move".
class Dispatcher : public btCollisionDispatcher {
public:
    using btCollisionDispatcher::btCollisionDispatcher;
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
        if (a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject()) {
            const bool anyTrigger = !a->hasContactResponse() || !b->hasContactResponse();
            const bool anyKinematic = a->isKinematicObject() || b->isKinematicObject();
            return anyTrigger && anyKinematic && a->checkCollideWith(b) && b->checkCollideWith(a);
        }
        return btCollisionDispatcher::needsCollision(a, b);
    }
};

// The dynamics world without its walks over every collision object: thousands of ground
// blocks never move, so only bodies that can move get their boxes refreshed and their
// kinematic state saved. Static boxes are refreshed by PhysicsWorld when their shape changes.
class MovingBodiesWorld : public btDiscreteDynamicsWorld {
public:
    MovingBodiesWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
                      btConstraintSolver* solver, btCollisionConfiguration* config)
        : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, config) {
        // The world frees its island manager through the virtual destructor.
        m_islandManager->~btSimulationIslandManager();
        btAlignedFree(m_islandManager);
        void* memory = btAlignedAlloc(sizeof(Islands), 16);
        m_islandManager = new (memory) Islands(m_nonStaticRigidBodies);
    }

    void updateAabbs() override {
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
            btRigidBody* body = m_nonStaticRigidBodies[i];
            if (body->isActive()) {
                updateSingleAabb(body);
            }
        }
    }

    // Islands are built over the bodies that can move. Static bodies keep island tag -1 and
    // companion -2 from the moment they become static (PhysicsWorld sets them), which is what
    // Bullet's own walk over every object would write each step.
    class Islands : public btSimulationIslandManager {
    public:
        explicit Islands(btAlignedObjectArray<btRigidBody*>& bodies) : _bodies(bodies) {}

        void updateActivationState(btCollisionWorld* world, btDispatcher* dispatcher) override {
            int index = 0;
            for (int i = 0; i < _bodies.size(); ++i) {
                btRigidBody* body = _bodies[i];
                if (!body->isStaticOrKinematicObject()) {
                    body->setIslandTag(index++);
                }
                body->setCompanionId(-1);
                body->setHitFraction(1);
            }
            initUnionFind(index);
            findUnions(dispatcher, world);
        }

        void storeIslandActivationState(btCollisionWorld*) override {
            int index = 0;
            for (int i = 0; i < _bodies.size(); ++i) {
                btRigidBody* body = _bodies[i];
                if (!body->isStaticOrKinematicObject()) {
                    body->setIslandTag(getUnionFind().find(index));
                    getUnionFind().getElement(index).m_sz = body->getWorldArrayIndex();
                    body->setCompanionId(-1);
                    ++index;
                } else {
                    body->setIslandTag(-1);
                    body->setCompanionId(-2);
                }
            }
        }

    private:
        btAlignedObjectArray<btRigidBody*>& _bodies;
    };

    void saveKinematicState(btScalar timeStep) override {
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
            btRigidBody* body = m_nonStaticRigidBodies[i];
            if (body->getActivationState() != ISLAND_SLEEPING && body->isKinematicObject()) {
                body->saveKinematicState(timeStep);
            }
        }
    }
};

// A touching pair as its event reports it: A is the body with the smaller user id (the smaller
// slot index among equals), Point lies on the body of the larger slot index, Normal points
// from B toward A. Pairs compare in that event order.
struct PairRecord {
    ContactEvent Event;
    int Manifold = 0;  // keeps the first manifold's record when a pair has several
};

bool EventOrder(const ContactEvent& x, const ContactEvent& y) {
    if (x.UserA != y.UserA) {
        return x.UserA < y.UserA;
    }
    if (x.UserB != y.UserB) {
        return x.UserB < y.UserB;
    }
    if (x.A.Index != y.A.Index) {
        return x.A.Index < y.A.Index;
    }
    return x.B.Index < y.B.Index;
}

}  // namespace

struct PhysicsWorld::Impl {
    struct Slot {
        std::unique_ptr<Body> B;
        uint32_t Gen = 1;
    };

    btDefaultCollisionConfiguration Config;
    btSphereBoxCollisionAlgorithm::CreateFunc SphereBox;
    btSphereBoxCollisionAlgorithm::CreateFunc BoxSphere;
    physics_detail::SphereMeshAlgorithm::CreateFunc SphereMesh;
    physics_detail::SphereMeshAlgorithm::CreateFunc MeshSphere;
    Dispatcher Dispatch{&Config};
    physics_detail::GridBroadphase Broadphase;
    btSequentialImpulseConstraintSolver Solver;
    std::unique_ptr<MovingBodiesWorld> World;
    glm::vec3 GravityValue{0.0f, -9.81f, 0.0f};

    std::vector<Slot> Slots;  // index 0 unused so that Index 0 means null
    // Bodies with a physics move for the next step, and meshes replaced since the last one
    // (slot indices; a removed body's entry is skipped by its cleared flag).
    std::vector<uint32_t> PendingMoves;
    std::vector<uint32_t> ChangedMeshes;
    std::vector<uint32_t> Resting;  // bodies given a RestsOn during ForgetOldGround
    std::vector<uint32_t> FreeSlots;
    size_t Live = 0;
    uint64_t Steps = 0;

    // This step's and the last step's touching pairs in event order, so that one merge of the
    // two finds what began, went on and ended, already in the order events go out. Vectors
    // keep their capacity from step to step: gathering allocates nothing once a battle runs.
    std::vector<PairRecord> Previous, Current;
    std::vector<ContactEvent> Events;
    // A user id changed since the last step: the last step's pairs are put in order anew.
    bool UsersChanged = false;

    Impl() {
        physics_detail::InstallContactFixup();
        // Balls against boxes (diggers in the ground's trigger boxes, against trees) would go
        // through the general convex solver, which costs many times the closed form.
        BoxSphere.m_swapped = true;
        Dispatch.registerCollisionCreateFunc(SPHERE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE,
                                             &SphereBox);
        Dispatch.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE,
                                             &BoxSphere);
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
        World = std::make_unique<MovingBodiesWorld>(&Dispatch, &Broadphase, &Solver, &Config);
        World->setGravity(ToBt(GravityValue));
        // Thousands of ground blocks never move; their boxes are refreshed when they change.
        World->setForceUpdateAllAabbs(false);
        // No body uses swept (continuous) collision, so moving boxes need not be stretched
        // over the next step's motion, which re-filed them in the broadphase on every step.
        World->getDispatchInfo().m_useContinuous = false;
        Slots.emplace_back();
    }

    ~Impl() {
        for (Slot& s : Slots) {
            if (s.B && s.B->InWorld) {
                World->removeRigidBody(s.B->Rigid.get());
            }
        }
    }

    Body* Get(BodyId id) const {
        if (id.Index == 0 || id.Index >= Slots.size()) {
            return nullptr;
        }
        const Slot& s = Slots[id.Index];
        return (s.Gen == id.Gen && s.B) ? s.B.get() : nullptr;
    }

    BodyId IdOf(const Body& b) const { return {b.Index, Slots[b.Index].Gen}; }

    void BuildPrimitive(Body& b) {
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
                const float h = std::isfinite(s.Height) ? std::max(s.Height, 2 * r) : 2 * r;
                b.Primitive = std::make_unique<btCapsuleShape>(r, h - 2 * r);
                break;
            }
            case ShapeType::Mesh:
                break;
        }
        if (btCollisionShape* shape = b.CollisionShape()) {
            shape->setLocalScaling(ToBt(b.Scale));
        }
    }

    // Applies mass, motion type, gravity, freezes and the trigger flag to the Bullet body.
    // Motion type changes take the body out of the world and back so Bullet files it anew.
    void ApplyState(Body& b) {
        btRigidBody* rb = b.Rigid.get();
        const bool wasIn = b.InWorld;
        if (wasIn) {
            World->removeRigidBody(rb);
            b.InWorld = false;
        }
        int flags = rb->getCollisionFlags();
        flags &=
            ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        if (b.Kinematic && !b.IsMesh()) {
            flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        }
        if (b.Trigger) {
            flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        }
        if (b.IsMesh()) {
            flags |= btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
        }
        rb->setCollisionFlags(flags);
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
        rb->setFlags(rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        rb->setGravity(b.UseGravity && b.IsDynamic() ? ToBt(GravityValue) : btVector3(0, 0, 0));
        if (b.IsStatic()) {
            rb->setIslandTag(-1);
            rb->setCompanionId(-2);
        }
        if (shape) {
            // Broadphase pairs: everything except two static bodies, told apart by the proxies'
            // filter bits alone. The dispatcher decides the rest each step.
            const int group =
                b.IsStatic() ? btBroadphaseProxy::StaticFilter : btBroadphaseProxy::DefaultFilter;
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
                rb->forceActivationState(ACTIVE_TAG);
                rb->setDeactivationTime(0);
            }
            World->updateSingleAabb(rb);
        }
    }

    void ApplyFactors(Body& b) {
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

    static void Wake(Body& b) {
        if (b.IsDynamic()) {
            b.Rigid->activate(true);
        }
    }

    // Wakes every sleeping body whose box meets [lo, hi]: the ground there changed. Bodies
    // resting on the mesh in slot `spareRestingOn` sleep on.
    void WakeAround(const btVector3& lo, const btVector3& hi, uint32_t spareRestingOn = 0) {
        struct Waker : btBroadphaseAabbCallback {
            uint32_t Spare = 0;
            bool process(const btBroadphaseProxy* proxy) override {
                auto* obj = static_cast<btCollisionObject*>(proxy->m_clientObject);
                auto* body = static_cast<Body*>(obj->getUserPointer());
                if (body != nullptr && (Spare == 0 || body->RestsOn != Spare)) {
                    Wake(*body);
                }
                return true;
            }
        } waker;
        waker.Spare = spareRestingOn;
        // Only bodies that can move can sleep.
        Broadphase.MovingAabbTest(lo, hi, waker);
    }

    void WakeAround(const Body& b, uint32_t spareRestingOn = 0) {
        if (!b.InWorld) {
            return;
        }
        btVector3 lo, hi;
        b.Rigid->getCollisionShape()->getAabb(b.Rigid->getWorldTransform(), lo, hi);
        WakeAround(lo, hi, spareRestingOn);
    }

    void RefreshAabb(Body& b) {
        if (b.InWorld) {
            World->updateSingleAabb(b.Rigid.get());
        }
    }

    void ApplyMoves() {
        for (const uint32_t index : PendingMoves) {
            Body* b = Slots[index].B.get();
            if (!b || !b->MovePending) {
                continue;
            }
            b->MovePending = false;
            if (!b->HasMoveTarget && !b->HasRotateTarget) {
                continue;
            }
            const btTransform& now = b->Rigid->getWorldTransform();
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

    static bool StillSupported(const btPersistentManifold& m, const Body& b0, const Body& b1) {
        for (int p = 0; p < m.getNumContacts(); ++p) {
            const btManifoldPoint& cp = m.getContactPoint(p);
            for (const auto& [body, local] :
                 {std::pair{&b0, cp.m_localPointA}, std::pair{&b1, cp.m_localPointB}}) {
                if (body->GroundChanged && body->IsMesh() &&
                    !body->Mesh->HasSurfaceAt(local, kSupportTolerance)) {
                    return false;
                }
            }
        }
        return true;
    }

    void ListMove(Body& b) {
        if (!b.MovePending) {
            b.MovePending = true;
            PendingMoves.push_back(b.Index);
        }
    }

    // A replaced mesh may have lost the ground under contacts cached against it. A sleeping
    // body whose every point still lies on the new triangles sleeps on with them; otherwise
    // the points are dropped and the body wakes (or, awake, meets the new triangles anew).
    void ForgetOldGround() {
        if (ChangedMeshes.empty()) {
            return;
        }
        const int n = Dispatch.getNumManifolds();
        for (int i = 0; i < n; ++i) {
            btPersistentManifold* m = Dispatch.getManifoldByIndexInternal(i);
            // No point cached: nothing to drop, and the body does not rest on that ground (a
            // sleeper taken for resting on it would be spared when it grows through it).
            if (m->getNumContacts() == 0) {
                continue;
            }
            auto* b0 = static_cast<Body*>(m->getBody0()->getUserPointer());
            auto* b1 = static_cast<Body*>(m->getBody1()->getUserPointer());
            if (!b0 || !b1 || !(b0->GroundChanged || b1->GroundChanged)) {
                continue;
            }
            // Awake bodies find their contacts anew this step; only sleepers are checked.
            const bool asleep = !m->getBody0()->isActive() && !m->getBody1()->isActive();
            if (asleep && StillSupported(*m, *b0, *b1)) {
                Body* mesh = b0->IsMesh() ? b0 : b1;
                Body* sleeper = mesh == b0 ? b1 : b0;
                if (mesh->GroundGrew && !sleeper->IsStatic() && sleeper->RestsOn == 0) {
                    sleeper->RestsOn = mesh->Index;
                    Resting.push_back(sleeper->Index);
                }
                continue;
            }
            Wake(*b0);
            Wake(*b1);
            m->clearManifold();
        }
        // Ground that grew may have grown around a body asleep near it (a hole refilled
        // around what lies in it). A body still held up by that very mesh stands on it, not
        // in the part that came back, and sleeps on.
        for (const uint32_t index : ChangedMeshes) {
            Body* b = Slots[index].B.get();
            if (b == nullptr) {
                continue;
            }
            if (b->GroundGrew && b->InWorld) {
                WakeAround(*b, b->Index);
            }
            b->GroundChanged = b->GroundGrew = false;
        }
        ChangedMeshes.clear();
        for (const uint32_t index : Resting) {
            if (Body* b = Slots[index].B.get()) {
                b->RestsOn = 0;
            }
        }
        Resting.clear();
    }

    // Reads the touching pairs off the manifolds: for each pair its deepest point, closer than
    // the contact slop (deeper than it for triggers).
    void CollectTouchingPairs() {
        Current.clear();
        const int n = Dispatch.getNumManifolds();
        for (int i = 0; i < n; ++i) {
            btPersistentManifold* m = Dispatch.getManifoldByIndexInternal(i);
            // Most manifolds of a step hold no point; they need not reach their bodies.
            const int points = m->getNumContacts();
            if (points == 0) {
                continue;
            }
            const auto* b0 = static_cast<const Body*>(m->getBody0()->getUserPointer());
            const auto* b1 = static_cast<const Body*>(m->getBody1()->getUserPointer());
            if (!b0 || !b1 || b0 == b1) {
                continue;
            }
            const bool trigger = b0->Trigger || b1->Trigger;
            const float limit = trigger ? -kContactSlop : kContactSlop;
            int best = -1;
            float bestDist = limit;
            for (int p = 0; p < points; ++p) {
                const float d = m->getContactPoint(p).getDistance();
                if (d < bestDist) {
                    bestDist = d;
                    best = p;
                }
            }
            if (best < 0) {
                continue;
            }
            const btManifoldPoint& cp = m->getContactPoint(best);
            const bool zeroFirst =
                b0->User != b1->User ? b0->User < b1->User : b0->Index < b1->Index;
            const Body& a = zeroFirst ? *b0 : *b1;
            const Body& b = zeroFirst ? *b1 : *b0;
            PairRecord& r = Current.emplace_back();
            r.Manifold = i;
            ContactEvent& e = r.Event;
            e.IsTrigger = trigger;
            e.A = IdOf(a);
            e.B = IdOf(b);
            e.UserA = a.User;
            e.UserB = b.User;
            e.Point =
                ToGlm(b0->Index > b1->Index ? cp.getPositionWorldOnA() : cp.getPositionWorldOnB());
            // Bullet's normal points from body1 toward body0.
            e.Normal = ToGlm(zeroFirst ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB);
        }
        // Two manifolds for one pair (compound shapes) merge into one record: the first.
        std::sort(Current.begin(), Current.end(), [](const PairRecord& x, const PairRecord& y) {
            if (EventOrder(x.Event, y.Event)) {
                return true;
            }
            return !EventOrder(y.Event, x.Event) && x.Manifold < y.Manifold;
        });
        Current.erase(std::unique(Current.begin(), Current.end(),
                                  [](const PairRecord& x, const PairRecord& y) {
                                      return x.Event.A.Index == y.Event.A.Index &&
                                             x.Event.B.Index == y.Event.B.Index;
                                  }),
                      Current.end());
    }

    // The last step's pairs under the users the bodies carry now (a pair's event order follows
    // them); pairs of removed bodies go, as they end without an event.
    void ReorderPrevious() {
        std::erase_if(Previous, [this](PairRecord& r) {
            const Body* a = Get(r.Event.A);
            const Body* b = Get(r.Event.B);
            if (!a || !b) {
                return true;
            }
            ContactEvent& e = r.Event;
            e.UserA = a->User;
            e.UserB = b->User;
            const bool swap = a->User != b->User ? a->User > b->User : a->Index > b->Index;
            if (swap) {
                std::swap(e.A, e.B);
                std::swap(e.UserA, e.UserB);
                e.Normal = -e.Normal;
            }
            return false;
        });
        std::sort(Previous.begin(), Previous.end(), [](const PairRecord& x, const PairRecord& y) {
            return EventOrder(x.Event, y.Event);
        });
    }

    void GatherEvents() {
        CollectTouchingPairs();
        if (UsersChanged) {
            ReorderPrevious();
            UsersChanged = false;
        }
        Events.clear();
        const auto emit = [this](ContactPhase phase, const ContactEvent& from) {
            ContactEvent& e = Events.emplace_back(from);
            e.Phase = phase;
        };
        // A pair of the last step ends unless it still touches; a removed body's pairs end
        // silently, and its slot may already hold a new body.
        const auto ended = [&](const ContactEvent& before) {
            if (Get(before.A) && Get(before.B)) {
                emit(ContactPhase::Exit, before);
            }
        };
        size_t i = 0, j = 0;
        while (i < Current.size() || j < Previous.size()) {
            if (j == Previous.size() ||
                (i < Current.size() && EventOrder(Current[i].Event, Previous[j].Event))) {
                emit(ContactPhase::Enter, Current[i++].Event);
            } else if (i == Current.size() || EventOrder(Previous[j].Event, Current[i].Event)) {
                ended(Previous[j++].Event);
            } else {
                const ContactEvent& now = Current[i++].Event;
                const ContactEvent& before = Previous[j++].Event;
                if (now.A == before.A && now.B == before.B) {
                    emit(ContactPhase::Stay, now);
                } else {
                    // Same slots, other bodies: the old pair's bodies are gone.
                    ended(before);
                    emit(ContactPhase::Enter, now);
                }
            }
        }
        std::swap(Previous, Current);
    }

    void SortByUser(std::vector<BodyId>& ids) const {
        std::sort(ids.begin(), ids.end(), [this](BodyId x, BodyId y) {
            const Body* bx = Get(x);
            const Body* by = Get(y);
            if (bx->User != by->User) {
                return bx->User < by->User;
            }
            return x.Index < y.Index;
        });
    }
};

namespace {

// After the shape's offset changed (new centre or scale): the caller's origin stays put.
void KeepOrigin(Body& b, glm::vec3 origin) {
    const btTransform t = b.Placed(ToBt(origin), b.Rigid->getWorldTransform().getRotation());
    b.Rigid->setWorldTransform(t);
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
    if (!w.FreeSlots.empty()) {
        index = w.FreeSlots.back();
        w.FreeSlots.pop_back();
    } else {
        index = static_cast<uint32_t>(w.Slots.size());
        w.Slots.emplace_back();
    }
    auto body = std::make_unique<Body>();
    Body& b = *body;
    b.Index = index;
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
        b.Kinematic = false;
        b.Mass = 0.0f;
    } else {
        w.BuildPrimitive(b);
    }
    const btTransform start =
        b.Placed(ToBt(Finite(desc.Position) ? desc.Position : glm::vec3(0.0f)),
                 ToBt(glm::normalize(desc.Rotation)));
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
        w.WakeAround(*b);
        w.World->removeRigidBody(b->Rigid.get());
    }
    Impl::Slot& s = w.Slots[id.Index];
    s.B.reset();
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

bool PhysicsWorld::SetMesh(BodyId id, std::span<const glm::vec3> vertices,
                           std::span<const uint32_t> indices) {
    Impl& w = *_impl;
    Body* b = w.Get(id);
    if (!b || !b->IsMesh()) {
        Log().warn("physics: SetMesh on a body that is not a mesh collider");
        return false;
    }
    if (indices.size() % 3 != 0) {
        Log().warn("physics: mesh index count {} is not a multiple of 3; mesh kept",
                   indices.size());
        return false;
    }
    for (uint32_t i : indices) {
        if (i >= vertices.size()) {
            Log().warn("physics: mesh index {} out of range ({} vertices); mesh kept", i,
                       vertices.size());
            return false;
        }
    }
    btRigidBody* rb = b->Rigid.get();
    const bool had = b->InWorld;
    const float groundBefore = b->Mesh->GroundArea();
    const int kept = b->Mesh->Rebuild(vertices, indices);
    if (had && !b->GroundChanged) {
        b->GroundChanged = true;
        w.ChangedMeshes.push_back(b->Index);
    }
    if (kept == 0) {
        if (had) {
            w.WakeAround(*b);
            w.World->removeRigidBody(rb);
            b->InWorld = false;
        }
        return true;
    }
    if (!had) {
        w.ApplyState(*b);
        // Ground that appears may appear around sleeping bodies.
        w.WakeAround(*b);
        return true;
    }
    // Same shape object with a new tree; its box moves in the broadphase only when it changed.
    rb->setCollisionShape(b->Mesh->Shape());
    btVector3 lo, hi;
    b->Mesh->Shape()->getAabb(rb->getWorldTransform(), lo, hi);
    // The broadphase keeps the box widened by the contact threshold (see updateSingleAabb).
    const btVector3 threshold(gContactBreakingThreshold, gContactBreakingThreshold,
                              gContactBreakingThreshold);
    lo -= threshold;
    hi += threshold;
    const btBroadphaseProxy* proxy = rb->getBroadphaseHandle();
    const bool boxGrew = lo.x() < proxy->m_aabbMin.x() || lo.y() < proxy->m_aabbMin.y() ||
                         lo.z() < proxy->m_aabbMin.z() || hi.x() > proxy->m_aabbMax.x() ||
                         hi.y() > proxy->m_aabbMax.y() || hi.z() > proxy->m_aabbMax.z();
    if (lo != proxy->m_aabbMin || hi != proxy->m_aabbMax) {
        w.World->updateSingleAabb(rb);
    }
    // Bodies touching the old ground, and those asleep where the ground grew, are looked at
    // before the next step (ForgetOldGround).
    if (boxGrew || b->Mesh->GroundArea() > groundBefore) {
        b->GroundGrew = true;
    }
    return true;
}

bool PhysicsWorld::HasCollider(BodyId id) const {
    const Body* b = _impl->Get(id);
    return b && b->InWorld;
}

void PhysicsWorld::SetShape(BodyId id, const ShapeDesc& shape) {
    Body* b = _impl->Get(id);
    if (!b || b->IsMesh() || shape.Type == ShapeType::Mesh) {
        Log().warn("physics: SetShape cannot turn a body into or out of a mesh collider");
        return;
    }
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
    b->Rigid->setInterpolationWorldTransform(t);
    b->HasMoveTarget = false;
    Impl::Wake(*b);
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
    const glm::vec3 safe = glm::max(glm::abs(scale), glm::vec3(kMinSize));
    if (safe == b->Scale) {
        return;
    }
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
        b->Rigid->applyCentralForce(ToBt(force));
    }
}

void PhysicsWorld::AddTorqueImpulse(BodyId id, glm::vec3 impulse) {
    Body* b = _impl->Get(id);
    if (b && b->IsDynamic() && Finite(impulse)) {
        Impl::Wake(*b);
        b->Rigid->applyTorqueImpulse(ToBt(impulse));
    }
}

void PhysicsWorld::SetMass(BodyId id, float mass) {
    Body* b = _impl->Get(id);
    if (!b || b->IsMesh() || !std::isfinite(mass)) {
        return;
    }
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
    _impl->ApplyFactors(*b);
}

uint8_t PhysicsWorld::Constraints(BodyId id) const {
    const Body* b = _impl->Get(id);
    return b ? b->Constraints : uint8_t(ConstraintNone);
}

void PhysicsWorld::SetUserId(BodyId id, uint64_t user) {
    if (Body* b = _impl->Get(id)) {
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
    return b && b->InWorld && !b->IsStatic() && b->Rigid->isActive();
}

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
    if (!std::isfinite(dt) || dt < 0) {
        Log().warn("physics: ignoring a step of {} s", dt);
        return;
    }
    w.ForgetOldGround();
    w.ApplyMoves();
    w.World->stepSimulation(dt, 0);
    ++w.Steps;
    w.GatherEvents();
}

std::span<const ContactEvent> PhysicsWorld::Events() const {
    return _impl->Events;
}
uint64_t PhysicsWorld::StepCount() const {
    return _impl->Steps;
}

std::vector<BodyId> PhysicsWorld::OverlapSphere(glm::vec3 center, float radius,
                                                QueryTriggers triggers) const {
    std::vector<BodyId> found;
    if (!Finite(center) || !std::isfinite(radius) || radius <= 0) {
        return found;
    }
    btSphereShape sphere(radius);
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    btTransform t;
    t.setIdentity();
    t.setOrigin(ToBt(center));
    probe.setWorldTransform(t);

    struct Collector : btCollisionWorld::ContactResultCallback {
        const Impl* W = nullptr;
        const btCollisionObject* Probe = nullptr;
        bool WithTriggers = true;
        std::vector<BodyId>* Out = nullptr;
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            const auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            if (!obj->getUserPointer()) {
                return false;
            }
            return WithTriggers || obj->hasContactResponse();
        }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                                 const btCollisionObjectWrapper* w1, int, int) override {
            if (cp.getDistance() > 1e-4f) {
                return 0;
            }
            const btCollisionObject* other = w0->getCollisionObject() == Probe
                                                 ? w1->getCollisionObject()
                                                 : w0->getCollisionObject();
            const auto* b = static_cast<const Body*>(other->getUserPointer());
            if (b) {
                const BodyId id = W->IdOf(*b);
                if (std::find(Out->begin(), Out->end(), id) == Out->end()) {
                    Out->push_back(id);
                }
            }
            return 0;
        }
    } collector;
    collector.W = _impl.get();
    collector.Probe = &probe;
    collector.WithTriggers = triggers == QueryTriggers::Collide;
    collector.Out = &found;
    _impl->World->contactTest(&probe, collector);
    _impl->SortByUser(found);
    return found;
}

std::optional<RayHit> PhysicsWorld::RayCast(glm::vec3 origin, glm::vec3 direction,
                                            float maxDistance, QueryTriggers triggers) const {
    const float len = glm::length(direction);
    if (!Finite(origin) || !Finite(direction) || len < 1e-9f || !std::isfinite(maxDistance) ||
        maxDistance <= 0) {
        return std::nullopt;
    }
    const glm::vec3 dir = direction / len;
    const btVector3 from = ToBt(origin);
    const btVector3 to = ToBt(origin + dir * maxDistance);
    struct Closest : btCollisionWorld::ClosestRayResultCallback {
        using ClosestRayResultCallback::ClosestRayResultCallback;
        bool WithTriggers = false;
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            const auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            const auto* b = static_cast<const Body*>(obj->getUserPointer());
            // Mesh colliders keep no tree for Bullet's ray path; they are cast below.
            if (b == nullptr || b->IsMesh() || (!WithTriggers && !obj->hasContactResponse())) {
                return false;
            }
            return ClosestRayResultCallback::needsCollision(proxy);
        }
    } cb(from, to);
    cb.WithTriggers = triggers == QueryTriggers::Collide;
    _impl->World->rayTest(from, to, cb);

    const btCollisionObject* bestObj = cb.hasHit() ? cb.m_collisionObject : nullptr;
    btScalar bestFraction = bestObj ? cb.m_closestHitFraction : btScalar(1);
    btVector3 bestNormal = cb.m_hitNormalWorld;

    // Mesh bodies whose boxes the ray crosses: Bullet's own ray-triangle test on each.
    struct MeshRay : btBroadphaseRayCallback {
        std::vector<const btCollisionObject*> Found;
        bool process(const btBroadphaseProxy* proxy) override {
            const auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            const auto* b = static_cast<const Body*>(obj->getUserPointer());
            if (b != nullptr && b->IsMesh()) {
                Found.push_back(obj);
            }
            return true;
        }
    } meshes;
    const btVector3 rayDir = ToBt(dir);
    for (int i = 0; i < 3; ++i) {
        meshes.m_rayDirectionInverse[i] = rayDir[i] == 0 ? BT_LARGE_FLOAT : 1 / rayDir[i];
        meshes.m_signs[i] = meshes.m_rayDirectionInverse[i] < 0;
    }
    meshes.m_lambda_max = rayDir.dot(to - from);
    _impl->World->getBroadphase()->rayTest(from, to, meshes);
    struct TriangleHit : btTriangleRaycastCallback {
        using btTriangleRaycastCallback::btTriangleRaycastCallback;
        btVector3 Normal{0, 1, 0};
        btScalar reportHit(const btVector3& normal, btScalar fraction, int, int) override {
            if (fraction < m_hitFraction) {
                Normal = normal;
                m_hitFraction = fraction;
            }
            return m_hitFraction;
        }
    };
    for (const btCollisionObject* obj : meshes.Found) {
        if (!cb.WithTriggers && !obj->hasContactResponse()) {
            continue;
        }
        const btTransform& t = obj->getWorldTransform();
        const btVector3 lf = t.invXform(from);
        const btVector3 lt = t.invXform(to);
        TriangleHit th(lf, lt, btTriangleRaycastCallback::kF_KeepUnflippedNormal);
        th.m_hitFraction = bestFraction;
        btVector3 lo = lf, hi = lf;
        lo.setMin(lt);
        hi.setMax(lt);
        static_cast<const btConcaveShape*>(obj->getCollisionShape())
            ->processAllTriangles(&th, lo, hi);
        if (th.m_hitFraction < bestFraction) {
            bestFraction = th.m_hitFraction;
            bestObj = obj;
            bestNormal = t.getBasis() * th.Normal;
        }
    }
    if (bestObj == nullptr) {
        return std::nullopt;
    }
    const auto* b = static_cast<const Body*>(bestObj->getUserPointer());
    RayHit hit;
    hit.Body = _impl->IdOf(*b);
    hit.User = b->User;
    hit.Point = ToGlm(from.lerp(to, bestFraction));
    hit.Normal = glm::normalize(ToGlm(bestNormal));
    hit.Distance = bestFraction * maxDistance;
    return hit;
}

}  // namespace engine
