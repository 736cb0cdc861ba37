// Ball-versus-triangle-mesh contacts without a collision algorithm per triangle. Internal to
// engine/physics (includes Bullet).
#pragma once

#include <btBulletCollisionCommon.h>

namespace engine::physics_detail {

// Same contacts as Bullet's general convex-versus-mesh path with its ball-triangle test (the
// same detector, the same manifold, the same wrappers for the contact callback), but the
// triangles are tested in place instead of through an algorithm made and freed for each one.
class SphereMeshAlgorithm : public btActivatingCollisionAlgorithm {
public:
    SphereMeshAlgorithm(const btCollisionAlgorithmConstructionInfo& info,
                        const btCollisionObjectWrapper* body0,
                        const btCollisionObjectWrapper* body1, bool swapped);
    ~SphereMeshAlgorithm() override;

    void processCollision(const btCollisionObjectWrapper* body0,
                          const btCollisionObjectWrapper* body1, const btDispatcherInfo& info,
                          btManifoldResult* result) override;
    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                   btManifoldResult*) override {
        return 1;
    }
    void getAllContactManifolds(btManifoldArray& manifolds) override {
        if (_manifold != nullptr) {
            manifolds.push_back(_manifold);
        }
    }

    struct CreateFunc : btCollisionAlgorithmCreateFunc {
        btCollisionAlgorithm* CreateCollisionAlgorithm(
            btCollisionAlgorithmConstructionInfo& info, const btCollisionObjectWrapper* body0,
            const btCollisionObjectWrapper* body1) override;
    };

private:
    btPersistentManifold* _manifold = nullptr;
    bool _swapped = false;  // the mesh is body 0
};

}  // namespace engine::physics_detail
