// The state behind PhysicsWorld, shared by the files that implement it: bodies and moves
// (PhysicsWorld.cpp), contact events (PhysicsWorldEvents.cpp), changed ground and sleeping
// (PhysicsWorldGround.cpp) and queries (PhysicsWorldQueries.cpp). Internal to engine/physics.
#pragma once

#include "engine/physics/GridBroadphase.h"
#include "engine/physics/MovingBodiesWorld.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/SphereMeshCollision.h"

#include <BulletCollision/CollisionDispatch/btSphereBoxCollisionAlgorithm.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

namespace engine {

namespace physics_detail {

// A touching pair as its event reports it: A is the body with the smaller user id (the smaller
// slot index among equals), Point lies on the body of the larger slot index, Normal points
// from B toward A. Pairs compare in that event order.
struct PairRecord {
    ContactEvent Event;
    int Manifold = 0;  // keeps the first manifold's record when a pair has several
};

inline bool EventOrder(const ContactEvent& x, const ContactEvent& y) {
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

}  // namespace physics_detail

struct PhysicsWorld::Impl {
    using Body = physics_detail::Body;
    using PairRecord = physics_detail::PairRecord;

    struct Slot {
        std::unique_ptr<Body> B;
        uint32_t Gen = 1;
    };

    btDefaultCollisionConfiguration Config;
    btSphereBoxCollisionAlgorithm::CreateFunc SphereBox;
    btSphereBoxCollisionAlgorithm::CreateFunc BoxSphere;
    physics_detail::SphereMeshAlgorithm::CreateFunc SphereMesh;
    physics_detail::SphereMeshAlgorithm::CreateFunc MeshSphere;
    physics_detail::KinematicTriggerDispatcher Dispatch{&Config};
    physics_detail::GridBroadphase Broadphase;
    btSequentialImpulseConstraintSolver Solver;
    std::unique_ptr<physics_detail::MovingBodiesWorld> World;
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

    Impl();
    ~Impl();

    Body* Get(BodyId id) const {
        if (id.Index == 0 || id.Index >= Slots.size()) {
            return nullptr;
        }
        const Slot& s = Slots[id.Index];
        return (s.Gen == id.Gen && s.B) ? s.B.get() : nullptr;
    }

    BodyId IdOf(const Body& b) const { return {b.Index, Slots[b.Index].Gen}; }

    // Bodies and moves (PhysicsWorld.cpp).
    void BuildPrimitive(Body& b);
    // Applies mass, motion type, gravity, freezes and the trigger flag to the Bullet body.
    // Motion type changes take the body out of the world and back so Bullet files it anew.
    void ApplyState(Body& b);
    void ApplyFactors(Body& b);
    void RefreshAabb(Body& b) {
        if (b.InWorld) {
            World->updateSingleAabb(b.Rigid.get());
        }
    }
    void ListMove(Body& b);
    void ApplyMoves();

    // Changed ground and sleeping (PhysicsWorldGround.cpp).
    static void Wake(Body& b) {
        if (b.IsDynamic()) {
            b.Rigid->activate(true);
        }
    }
    // Wakes every sleeping body whose box meets [lo, hi]: the ground there changed. Bodies
    // resting on the mesh in slot `spareRestingOn` sleep on.
    void WakeAround(const btVector3& lo, const btVector3& hi, uint32_t spareRestingOn = 0);
    void WakeAround(const Body& b, uint32_t spareRestingOn = 0);
    static bool StillSupported(const btPersistentManifold& m, const Body& b0, const Body& b1);
    // A replaced mesh may have lost the ground under contacts cached against it. A sleeping
    // body whose every point still lies on the new triangles sleeps on with them; otherwise
    // the points are dropped and the body wakes (or, awake, meets the new triangles anew).
    void ForgetOldGround();

    // Contact events (PhysicsWorldEvents.cpp).
    // Reads the touching pairs off the manifolds: for each pair its deepest point, closer than
    // the contact slop (deeper than it for triggers).
    void CollectTouchingPairs();
    // The last step's pairs under the users the bodies carry now (a pair's event order follows
    // them); pairs of removed bodies go, as they end without an event.
    void ReorderPrevious();
    void GatherEvents();

    // Queries (PhysicsWorldQueries.cpp).
    void SortByUser(std::vector<BodyId>& ids) const;
};

}  // namespace engine
