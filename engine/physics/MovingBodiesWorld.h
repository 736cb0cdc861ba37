// The Bullet subclasses behind the physics world: a dispatcher that lets kinematic bodies meet
// static triggers, and a dynamics world (with its island manager) that walks only the bodies
// that can move. Internal to engine/physics (includes Bullet).
#pragma once

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>
#include <btBulletDynamicsCommon.h>

namespace engine::physics_detail {

// Lets kinematic bodies meet static triggers (and kinematic triggers meet static bodies), which
// Bullet would otherwise skip as "two bodies that never move".
class KinematicTriggerDispatcher : public btCollisionDispatcher {
public:
    using btCollisionDispatcher::btCollisionDispatcher;
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override;
};

// The dynamics world without its walks over every collision object: thousands of ground
// blocks never move, so only bodies that can move get their boxes refreshed and their
// kinematic state saved. Static boxes are refreshed by PhysicsWorld when their shape changes.
class MovingBodiesWorld : public btDiscreteDynamicsWorld {
public:
    MovingBodiesWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
                      btConstraintSolver* solver, btCollisionConfiguration* config);

    void updateAabbs() override;
    void saveKinematicState(btScalar timeStep) override;

    // Islands are built over the bodies that can move. Static bodies keep island tag -1 and
    // companion -2 from the moment they become static (PhysicsWorld sets them), which is what
    // Bullet's own walk over every object would write each step.
    class Islands : public btSimulationIslandManager {
    public:
        explicit Islands(btAlignedObjectArray<btRigidBody*>& bodies) : _bodies(bodies) {}

        void updateActivationState(btCollisionWorld* world, btDispatcher* dispatcher) override;
        void storeIslandActivationState(btCollisionWorld*) override;

    private:
        btAlignedObjectArray<btRigidBody*>& _bodies;
    };
};

}  // namespace engine::physics_detail
