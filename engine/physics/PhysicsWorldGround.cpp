// Ground that changes under bodies: mesh replacement, waking sleepers around changed ground,
// and dropping cached contacts that lost the ground under them.
#include "engine/physics/PhysicsWorldImpl.h"

#include "engine/core/Log.h"

#include <utility>

namespace engine {

using physics_detail::Body;

namespace {

// A cached contact point still has ground under it when a new triangle passes this close.
constexpr float kSupportTolerance = 0.002f;

}  // namespace

void PhysicsWorld::Impl::WakeAround(const btVector3& lo, const btVector3& hi,
                                    uint32_t spareRestingOn) {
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

void PhysicsWorld::Impl::WakeAround(const Body& b, uint32_t spareRestingOn) {
    if (!b.InWorld) {
        return;
    }
    btVector3 lo, hi;
    b.Rigid->getCollisionShape()->getAabb(b.Rigid->getWorldTransform(), lo, hi);
    WakeAround(lo, hi, spareRestingOn);
}

bool PhysicsWorld::Impl::StillSupported(const btPersistentManifold& m, const Body& b0,
                                        const Body& b1) {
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

void PhysicsWorld::Impl::ForgetOldGround() {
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

}  // namespace engine
