// Ball-versus-triangle-mesh contacts, tested triangle by triangle in place.
#include "engine/physics/SphereMeshCollision.h"

#include "engine/physics/BulletMesh.h"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>

#include <new>

namespace engine::physics_detail {

namespace {

// Keeps the reach test on the safe side of the detector's own float comparisons.
constexpr btScalar kReachSlack = 1e-4f;

// The point of segment ab nearest to p, and its squared distance, in the detector's terms.
btScalar NearestOnSegment(const btVector3& a, const btVector3& b, const btVector3& p,
                          btVector3& nearest) {
    btVector3 offset = p - a;
    const btVector3 along = b - a;
    btScalar t = along.dot(offset);
    if (t > 0) {
        const btScalar length2 = along.dot(along);
        if (t < length2) {
            t /= length2;
            offset -= t * along;
        } else {
            t = 1;
            offset -= along;
        }
    } else {
        t = 0;
    }
    nearest = a + t * along;
    return offset.dot(offset);
}

// Whether p lies over the triangle: on the same side of all three edge planes.
bool OverTriangle(const btVector3* v, const btVector3& normal, const btVector3& p) {
    const btScalar r0 = (v[1] - v[0]).cross(normal).dot(p - v[0]);
    const btScalar r1 = (v[2] - v[1]).cross(normal).dot(p - v[1]);
    const btScalar r2 = (v[0] - v[2]).cross(normal).dot(p - v[2]);
    return (r0 > 0 && r1 > 0 && r2 > 0) || (r0 <= 0 && r1 <= 0 && r2 <= 0);
}

// The ball-triangle test of Bullet's sphere-triangle detector, computed the same way so that
// contacts come out bit for bit as its own, without setting the detector up per triangle:
// the point on the triangle (triangle space), the normal toward the centre and the signed
// depth, when the ball comes within `threshold` of it.
bool BallMeetsTriangle(const btVector3* v, const btVector3& centre, btScalar radius,
                       btScalar threshold, btVector3& point, btVector3& normalOut,
                       btScalar& depth) {
    const btScalar reach = radius + threshold;
    btVector3 normal = (v[1] - v[0]).cross(v[2] - v[0]);
    const btScalar length2 = normal.length2();
    if (length2 < SIMD_EPSILON * SIMD_EPSILON) {
        return false;
    }
    normal /= btSqrt(length2);
    btScalar fromPlane = (centre - v[0]).dot(normal);
    if (fromPlane < 0) {
        fromPlane *= btScalar(-1.);
        normal *= btScalar(-1.);
    }
    if (!(fromPlane < reach)) {
        return false;
    }
    btVector3 contact;
    bool touches = false;
    if (OverTriangle(v, normal, centre)) {
        touches = true;
        contact = centre - normal * fromPlane;
    } else {
        // The nearest edge within reach gives the point.
        btScalar best = reach * reach;
        btVector3 nearest;
        for (int i = 0; i < 3; ++i) {
            const btScalar d2 = NearestOnSegment(v[i], v[(i + 1) % 3], centre, nearest);
            if (d2 < best) {
                best = d2;
                touches = true;
                contact = nearest;
            }
        }
    }
    if (!touches) {
        return false;
    }
    const btVector3 toCentre = centre - contact;
    const btScalar distance2 = toCentre.length2();
    if (!(distance2 < reach * reach)) {
        return false;
    }
    point = contact;
    if (distance2 > SIMD_EPSILON) {
        const btScalar distance = btSqrt(distance2);
        normalOut = toCentre;
        normalOut.normalize();
        depth = -(radius - distance);
    } else {
        normalOut = normal;
        depth = -radius;
    }
    return true;
}

class TriangleTester : public btTriangleCallback {
public:
    TriangleTester(btSphereShape& sphere, const btVector3& centre,
                   const btCollisionObjectWrapper& meshWrap, btScalar triangleMargin,
                   btScalar threshold, btManifoldResult& result)
        : _sphere(sphere),
          _centre(centre),
          _reachSquared((sphere.getRadius() + threshold + kReachSlack) *
                        (sphere.getRadius() + threshold + kReachSlack)),
          _meshWrap(meshWrap),
          _triangleMargin(triangleMargin),
          _threshold(threshold),
          _result(result) {}

    void processTriangle(btVector3* corners, int partId, int triangleIndex) override {
        // Triangles beyond the ball's reach have nothing to report; most in the ball's box are,
        // and this test is cheaper than the full one.
        if ((ClosestOnTriangle(_centre, corners[0], corners[1], corners[2]) - _centre).length2() >
            _reachSquared) {
            return;
        }
        btVector3 point, normal;
        btScalar depth = 0;
        if (!BallMeetsTriangle(corners, _centre, _sphere.getRadius(), _threshold, point, normal,
                               depth)) {
            return;
        }
        btTriangleShape triangle(corners[0], corners[1], corners[2]);
        triangle.setMargin(_triangleMargin);
        btCollisionObjectWrapper triangleWrap(&_meshWrap, &triangle, _meshWrap.getCollisionObject(),
                                              _meshWrap.getWorldTransform(), partId, triangleIndex);
        // The contact callback and the shape ids see this triangle, as they would through
        // Bullet's own per-triangle path.
        const bool meshIsBody0 = _result.getBody0Internal() == _meshWrap.getCollisionObject();
        const btCollisionObjectWrapper* kept = nullptr;
        if (meshIsBody0) {
            kept = _result.getBody0Wrap();
            _result.setBody0Wrap(&triangleWrap);
            _result.setShapeIdentifiersA(partId, triangleIndex);
        } else {
            kept = _result.getBody1Wrap();
            _result.setBody1Wrap(&triangleWrap);
            _result.setShapeIdentifiersB(partId, triangleIndex);
        }
        const btTransform& meshTr = _meshWrap.getWorldTransform();
        _result.addContactPoint(meshTr.getBasis() * normal, meshTr * point, depth);
        if (meshIsBody0) {
            _result.setBody0Wrap(kept);
        } else {
            _result.setBody1Wrap(kept);
        }
    }

private:
    btSphereShape& _sphere;
    btVector3 _centre;  // the ball's centre in the mesh's frame
    btScalar _reachSquared;
    const btCollisionObjectWrapper& _meshWrap;
    btScalar _triangleMargin;
    btScalar _threshold;
    btManifoldResult& _result;
};

}  // namespace

SphereMeshAlgorithm::SphereMeshAlgorithm(const btCollisionAlgorithmConstructionInfo& info,
                                         const btCollisionObjectWrapper* body0,
                                         const btCollisionObjectWrapper* body1, bool swapped)
    : btActivatingCollisionAlgorithm(info, body0, body1), _swapped(swapped) {
    const btCollisionObjectWrapper* sphere = swapped ? body1 : body0;
    const btCollisionObjectWrapper* mesh = swapped ? body0 : body1;
    _manifold =
        m_dispatcher->getNewManifold(sphere->getCollisionObject(), mesh->getCollisionObject());
}

SphereMeshAlgorithm::~SphereMeshAlgorithm() {
    if (_manifold != nullptr) {
        m_dispatcher->releaseManifold(_manifold);
    }
}

void SphereMeshAlgorithm::processCollision(const btCollisionObjectWrapper* body0,
                                           const btCollisionObjectWrapper* body1,
                                           const btDispatcherInfo&, btManifoldResult* result) {
    const btCollisionObjectWrapper* sphereWrap = _swapped ? body1 : body0;
    const btCollisionObjectWrapper* meshWrap = _swapped ? body0 : body1;
    if (!meshWrap->getCollisionShape()->isConcave()) {
        return;
    }
    auto* sphere = const_cast<btSphereShape*>(
        static_cast<const btSphereShape*>(sphereWrap->getCollisionShape()));
    const auto* mesh = static_cast<const btConcaveShape*>(meshWrap->getCollisionShape());
    _manifold->setBodies(sphereWrap->getCollisionObject(), meshWrap->getCollisionObject());
    result->setPersistentManifold(_manifold);

    const btScalar triangleMargin = mesh->getMargin();
    const btScalar threshold =
        _manifold->getContactBreakingThreshold() + result->m_closestPointDistanceThreshold;
    // The ball's box in the mesh's frame, grown as the general path grows it.
    const btVector3 centre =
        meshWrap->getWorldTransform().invXform(sphereWrap->getWorldTransform().getOrigin());
    const btScalar reach =
        sphere->getRadius() + triangleMargin + result->m_closestPointDistanceThreshold;
    const btVector3 extent(reach, reach, reach);
    TriangleTester tester(*sphere, centre, *meshWrap, triangleMargin, threshold, *result);
    mesh->processAllTriangles(&tester, centre - extent, centre + extent);
    result->refreshContactPoints();
}

btCollisionAlgorithm* SphereMeshAlgorithm::CreateFunc::CreateCollisionAlgorithm(
    btCollisionAlgorithmConstructionInfo& info, const btCollisionObjectWrapper* body0,
    const btCollisionObjectWrapper* body1) {
    void* memory = info.m_dispatcher1->allocateCollisionAlgorithm(sizeof(SphereMeshAlgorithm));
    return new (memory) SphereMeshAlgorithm(info, body0, body1, m_swapped);
}

}  // namespace engine::physics_detail
