// Ball-versus-triangle-mesh contacts, tested triangle by triangle in place.
#include "engine/physics/SphereMeshCollision.h"

#include "engine/physics/BulletMesh.h"

#include <BulletCollision/CollisionDispatch/SphereTriangleDetector.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>

#include <new>

namespace engine::physics_detail {

namespace {

// Keeps the reach test on the safe side of the detector's own float comparisons.
constexpr btScalar kReachSlack = 1e-4f;

class TriangleTester : public btTriangleCallback {
public:
    TriangleTester(btSphereShape& sphere, const btVector3& centre,
                   const btCollisionObjectWrapper& sphereWrap,
                   const btCollisionObjectWrapper& meshWrap, btScalar triangleMargin,
                   btScalar threshold, btManifoldResult& result)
        : _sphere(sphere),
          _centre(centre),
          _reachSquared((sphere.getRadius() + threshold + kReachSlack) *
                        (sphere.getRadius() + threshold + kReachSlack)),
          _sphereWrap(sphereWrap),
          _meshWrap(meshWrap),
          _triangleMargin(triangleMargin),
          _threshold(threshold),
          _result(result) {}

    void processTriangle(btVector3* corners, int partId, int triangleIndex) override {
        // Triangles beyond the ball's reach give the detector nothing to report; most in the
        // ball's box are, and setting the detector up costs more than this test.
        if ((ClosestOnTriangle(_centre, corners[0], corners[1], corners[2]) - _centre).length2() >
            _reachSquared) {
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
        SphereTriangleDetector detector(&_sphere, &triangle, _threshold);
        btDiscreteCollisionDetectorInterface::ClosestPointInput input;
        input.m_maximumDistanceSquared = BT_LARGE_FLOAT;
        input.m_transformA = _sphereWrap.getWorldTransform();
        input.m_transformB = _meshWrap.getWorldTransform();
        detector.getClosestPoints(input, _result, nullptr, false);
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
    const btCollisionObjectWrapper& _sphereWrap;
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
    TriangleTester tester(*sphere, centre, *sphereWrap, *meshWrap, triangleMargin, threshold,
                          *result);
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
