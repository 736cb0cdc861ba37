// The dispatcher and dynamics world subclasses: Bullet's per-step walks cut down to the bodies
// that can move.
#include "engine/physics/MovingBodiesWorld.h"

#include <new>

namespace engine::physics_detail {

// Restricts Bullet's collision filtering and per-step loops to pairs and bodies that matter. The
// dispatcher adds pairs of unmoving objects when one is a trigger and one is kinematic, if both
// accept the pair; other pairs get Bullet's own test. The world refreshes boxes and saves
// kinematic poses from its non-static list, which its island manager shares by reference. Within a
// step, updateActivationState numbers the bodies and storeIslandActivationState must later walk
// them in the same order.
bool KinematicTriggerDispatcher::needsCollision(const btCollisionObject* a,
                                                const btCollisionObject* b) {
    if (a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject()) {
        const bool anyTrigger = !a->hasContactResponse() || !b->hasContactResponse();
        const bool anyKinematic = a->isKinematicObject() || b->isKinematicObject();
        return anyTrigger && anyKinematic && a->checkCollideWith(b) && b->checkCollideWith(a);
    }
    return btCollisionDispatcher::needsCollision(a, b);
}

MovingBodiesWorld::MovingBodiesWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
                                     btConstraintSolver* solver, btCollisionConfiguration* config)
    : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, config) {
    // The world frees its island manager through the virtual destructor.
    m_islandManager->~btSimulationIslandManager();
    // The base constructor placed the manager in btAlignedAlloc memory, and the base destructor
    // frees it with btAlignedFree, so the replacement must be allocated the same way.
    btAlignedFree(m_islandManager);
    void* memory = btAlignedAlloc(sizeof(Islands), 16);
    m_islandManager = new (memory) Islands(m_nonStaticRigidBodies);
}

void MovingBodiesWorld::updateAabbs() {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        if (body->isActive()) {
            updateSingleAabb(body);
        }
    }
}

void MovingBodiesWorld::saveKinematicState(btScalar timeStep) {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        if (body->getActivationState() != ISLAND_SLEEPING && body->isKinematicObject()) {
            body->saveKinematicState(timeStep);
        }
    }
}

void MovingBodiesWorld::Islands::updateActivationState(btCollisionWorld* world,
                                                       btDispatcher* dispatcher) {
    int index = 0;
    for (int i = 0; i < _bodies.size(); ++i) {
        btRigidBody* body = _bodies[i];
        if (!body->isStaticOrKinematicObject()) {
            // Only dynamic bodies take a number: for dynamic, kinematic, dynamic the tags are 0
            // and 1, and the union-find gets two elements.
            body->setIslandTag(index++);
        }
        body->setCompanionId(-1);
        body->setHitFraction(1);
    }
    initUnionFind(index);
    findUnions(dispatcher, world);
}

void MovingBodiesWorld::Islands::storeIslandActivationState(btCollisionWorld*) {
    int index = 0;
    for (int i = 0; i < _bodies.size(); ++i) {
        btRigidBody* body = _bodies[i];
        if (!body->isStaticOrKinematicObject()) {
            body->setIslandTag(getUnionFind().find(index));
            // Bullet reads this field as an index into the world's full object array when it
            // builds islands, so the position in _bodies would pick the wrong object.
            getUnionFind().getElement(index).m_sz = body->getWorldArrayIndex();
            body->setCompanionId(-1);
            ++index;
        } else {
            body->setIslandTag(-1);
            body->setCompanionId(-2);
        }
    }
}

}  // namespace engine::physics_detail
