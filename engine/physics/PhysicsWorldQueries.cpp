// Queries on the physics world: bodies overlapping a sphere and the closest ray hit.
#include "engine/physics/PhysicsWorldImpl.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace engine {

using physics_detail::Body;
using physics_detail::Finite;
using physics_detail::ToBt;
using physics_detail::ToGlm;

// Answers spatial questions about the physics world: which bodies a sphere overlaps and what a ray
// hits first. Both queries reject bad input before touching Bullet, then filter candidates through
// callbacks and turn Bullet objects back into ids through the Body in their user pointer. The
// overlap goes through Bullet's contact test and is sorted by user id, then slot index, so its
// order doesn't depend on how Bullet walks the world. The ray runs twice, against primitives and
// then against meshes, with one best fraction carried across. Sorting dereferences each id
// unchecked, so the ids must be live.
void PhysicsWorld::Impl::SortByUser(std::vector<BodyId>& ids) const {
    std::sort(ids.begin(), ids.end(), [this](BodyId x, BodyId y) {
        const Body* bx = Get(x);
        const Body* by = Get(y);
        if (bx->User != by->User) {
            return bx->User < by->User;
        }
        return x.Index < y.Index;
    });
}

std::vector<BodyId> PhysicsWorld::OverlapSphere(glm::vec3 center, float radius,
                                                QueryTriggers triggers) const {
    std::vector<BodyId> found;
    // A non-finite centre or a radius that is zero, negative or not finite gives an empty result,
    // not an error.
    if (!Finite(center) || !std::isfinite(radius) || radius <= 0) {
        return found;
    }
    btSphereShape sphere(radius);
    // The probe lives on the stack and is not added to the world; it has no user pointer.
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
        // This replaces Bullet's group and mask test: what counts is having a Body behind the
        // object and, when triggers are ignored, having a contact response.
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            const auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            if (!obj->getUserPointer()) {
                return false;
            }
            return WithTriggers || obj->hasContactResponse();
        }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                                 const btCollisionObjectWrapper* w1, int, int) override {
            // Contacts can be reported while a gap remains. A gap of 0.00005 still counts as
            // overlap, one of 0.001 doesn't.
            if (cp.getDistance() > 1e-4f) {
                return 0;
            }
            // The probe may arrive on either side of the pair, so the other body is picked by
            // comparing pointers.
            const btCollisionObject* other = w0->getCollisionObject() == Probe
                                                 ? w1->getCollisionObject()
                                                 : w0->getCollisionObject();
            const auto* b = static_cast<const Body*>(other->getUserPointer());
            if (b) {
                const BodyId id = W->IdOf(*b);
                // One body can report several points, a mesh for example one per triangle, but its
                // id goes out once.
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
    // The length check keeps the division below from a zero direction; the direction need not be a
    // unit vector.
    if (!Finite(origin) || !Finite(direction) || len < 1e-9f || !std::isfinite(maxDistance) ||
        maxDistance <= 0) {
        return std::nullopt;
    }
    const glm::vec3 dir = direction / len;
    const btVector3 from = ToBt(origin);
    // With direction (0, 0, 5) and maxDistance 10, dir is (0, 0, 1) and the ray ends 10 units
    // along z, so a fraction of 0.25 means a distance of 2.5.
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
            // Unlike the overlap query, the base test still applies here, so collision groups and
            // masks count for primitives.
            return ClosestRayResultCallback::needsCollision(proxy);
        }
    } cb(from, to);
    cb.WithTriggers = triggers == QueryTriggers::Collide;
    _impl->World->rayTest(from, to, cb);

    const btCollisionObject* bestObj = cb.hasHit() ? cb.m_collisionObject : nullptr;
    // Without a primitive hit the search starts at 1, the full ray length. The normal copied below
    // means something only once bestObj is set.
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
        // A zero component gets a huge inverse in place of a division by zero. The signs tell the
        // box test which side of a box the ray enters on each axis.
        meshes.m_rayDirectionInverse[i] = rayDir[i] == 0 ? BT_LARGE_FLOAT : 1 / rayDir[i];
        meshes.m_signs[i] = meshes.m_rayDirectionInverse[i] < 0;
    }
    // As rayDir has unit length, this is the ray's length, the limit for box hits in the
    // broadphase.
    meshes.m_lambda_max = rayDir.dot(to - from);
    _impl->World->getBroadphase()->rayTest(from, to, meshes);
    struct TriangleHit : btTriangleRaycastCallback {
        using btTriangleRaycastCallback::btTriangleRaycastCallback;
        btVector3 Normal{0, 1, 0};
        btScalar reportHit(const btVector3& normal, btScalar fraction, int, int) override {
            // The returned fraction becomes the callback's new limit, so later triangles must be
            // nearer to be reported.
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
        // The ray goes into the mesh's frame, not the triangles into the world. A rigid transform
        // keeps fractions along the segment, so they compare directly with the primitive hit.
        const btVector3 lf = t.invXform(from);
        const btVector3 lt = t.invXform(to);
        // The flag keeps the normal given by the triangle's winding even when the ray strikes from
        // behind.
        TriangleHit th(lf, lt, btTriangleRaycastCallback::kF_KeepUnflippedNormal);
        // Starting from the best so far drops farther triangles early: after a primitive hit at
        // 0.4, a triangle at 0.6 is not reported. On a tie the earlier hit stands.
        th.m_hitFraction = bestFraction;
        btVector3 lo = lf, hi = lf;
        lo.setMin(lt);
        hi.setMax(lt);
        static_cast<const btConcaveShape*>(obj->getCollisionShape())
            ->processAllTriangles(&th, lo, hi);
        if (th.m_hitFraction < bestFraction) {
            bestFraction = th.m_hitFraction;
            bestObj = obj;
            // Only the rotation applies to a normal; the translation must stay out.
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
