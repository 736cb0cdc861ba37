// The dynamics world that walks only the bodies that can move, with its island manager,
// against Bullet's own world and island manager: the same scene of ground meshes, falling
// balls, capsules and boxes, a kinematic pusher, bodies that come and go, stepped side by side.
#include "engine/physics/MovingBodiesWorld.h"

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "tests/support/PhysicsReference.h"

namespace engine::physics_detail {
namespace {

using namespace physicstest;

// Islands only decide which bodies are solved and put to sleep together, and every float of a
// step is computed by Bullet's own solver and integrator in both worlds: they must agree bit
// for bit, island numbers aside (numbered over the bodies that can move, not every object).
constexpr btScalar kTolerance = 0;

// One world of either kind with its own copies of the scene's shapes.
struct World {
    explicit World(bool own) {
        dispatcher = std::make_unique<btCollisionDispatcher>(&config);
        if (own) {
            world = std::make_unique<MovingBodiesWorld>(dispatcher.get(), &broadphase, &solver,
                                                        &config);
        } else {
            world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), &broadphase,
                                                              &solver, &config);
        }
        world->setGravity(btVector3(0, -9.81f, 0));
        // As the physics world runs its own: ground boxes are refreshed when the ground
        // changes, not every step.
        world->setForceUpdateAllAabbs(false);
    }
    ~World() {
        for (auto& b : bodies) {
            if (b) {
                world->removeRigidBody(b.get());
            }
        }
    }
    btRigidBody* Add(btCollisionShape* shape, btScalar mass, const btTransform& at,
                     bool kinematic) {
        btVector3 inertia(0, 0, 0);
        if (mass > 0) {
            shape->calculateLocalInertia(mass, inertia);
        }
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        info.m_startWorldTransform = at;
        auto body = std::make_unique<btRigidBody>(info);
        if (kinematic) {
            // Without mass Bullet marks the body static; a kinematic one must not keep that.
            body->setCollisionFlags(
                (body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT) &
                ~btCollisionObject::CF_STATIC_OBJECT);
            body->setActivationState(DISABLE_DEACTIVATION);
        }
        if (body->isStaticObject()) {
            // What the physics world sets on every body the moment it becomes static.
            body->setIslandTag(-1);
            body->setCompanionId(-2);
        }
        body->setSleepingThresholds(0.1f, 0.1f);
        world->addRigidBody(body.get());
        bodies.push_back(std::move(body));
        return bodies.back().get();
    }
    void Remove(size_t index) {
        world->removeRigidBody(bodies[index].get());
        bodies[index].reset();
    }

    btDefaultCollisionConfiguration config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    std::vector<std::unique_ptr<btRigidBody>> bodies;  // in the order added; removed ones null
};

// Bodies grouped by island tag, each group as the set of body indices: the partition compares
// whatever numbers the islands carry.
std::set<std::set<size_t>> Islands(const World& w) {
    std::map<int, std::set<size_t>> byTag;
    for (size_t i = 0; i < w.bodies.size(); ++i) {
        const btRigidBody* b = w.bodies[i].get();
        if (b != nullptr && !b->isStaticOrKinematicObject()) {
            byTag[b->getIslandTag()].insert(i);
        }
    }
    std::set<std::set<size_t>> islands;
    for (auto& [tag, members] : byTag) {
        islands.insert(members);
    }
    return islands;
}

TEST(MovingBodiesWorld, MovesSleepsAndGroupsBodiesAsBulletsOwnWorldDoes) {
    // The physics world's sleep settings, so bodies come to rest within the run.
    const btScalar savedDeactivationTime = gDeactivationTime;
    gDeactivationTime = 0.5f;
    World own(true), bullet(false);
    std::mt19937 rng(15);
    // Ground: a field of intact and carved blocks, one tree mesh each, shared shapes.
    std::vector<std::unique_ptr<ReferenceMesh>> ground;
    for (int x = 0; x < 6; ++x) {
        for (int z = 0; z < 6; ++z) {
            ground.push_back(std::make_unique<ReferenceMesh>(
                RandomBlock(static_cast<float>(x), static_cast<float>(z), rng)));
            own.Add(ground.back()->Shape(), 0, btTransform::getIdentity(), false);
            bullet.Add(ground.back()->Shape(), 0, btTransform::getIdentity(), false);
        }
    }
    std::vector<std::unique_ptr<btConvexShape>> shapes;
    std::uniform_real_distribution<float> across(0.3f, 5.7f);
    std::uniform_real_distribution<float> drop(0.5f, 2.5f);
    const auto addBody = [&] {
        shapes.push_back(RandomShape(static_cast<Kind>(rng() % 3), rng));
        const btTransform at(RandomRotation(rng), btVector3(across(rng), drop(rng), across(rng)));
        own.Add(shapes.back().get(), 1, at, false);
        bullet.Add(shapes.back().get(), 1, at, false);
    };
    for (int n = 0; n < 40; ++n) {
        addBody();
    }
    // A kinematic box sweeping across the field pushes what it meets.
    btBoxShape pusherShape(btVector3(0.3f, 0.3f, 0.3f));
    const size_t pusher = own.bodies.size();
    own.Add(&pusherShape, 0, btTransform(btQuaternion::getIdentity(), btVector3(-1, 0.3f, 3)),
            true);
    bullet.Add(&pusherShape, 0, btTransform(btQuaternion::getIdentity(), btVector3(-1, 0.3f, 3)),
               true);

    btScalar worst = 0;
    int sleepingSeen = 0, islandsSeen = 0;
    for (int step = 0; step < 420; ++step) {
        // The pusher crosses the field in two seconds, then stands aside so bodies can sleep.
        const btScalar along = step < 120 ? -1 + 8 * btScalar(step) / 120 : -3;
        const btTransform push(btQuaternion::getIdentity(), btVector3(along, 0.3f, 3));
        for (World* w : {&own, &bullet}) {
            w->bodies[pusher]->setWorldTransform(push);
        }
        // Bodies leave and enter: a few go at steps 60 and 120, new ones fall in.
        if (step == 60 || step == 120) {
            for (size_t i = 37 + static_cast<size_t>(step / 60); i < own.bodies.size(); i += 7) {
                if (i != pusher && own.bodies[i] && !own.bodies[i]->isStaticObject()) {
                    own.Remove(i);
                    bullet.Remove(i);
                }
            }
            for (int n = 0; n < 5; ++n) {
                addBody();
            }
        }
        own.world->stepSimulation(btScalar(1) / 60, 0);
        bullet.world->stepSimulation(btScalar(1) / 60, 0);
        for (size_t i = 0; i < own.bodies.size(); ++i) {
            const btRigidBody* o = own.bodies[i].get();
            const btRigidBody* b = bullet.bodies[i].get();
            ASSERT_EQ(o == nullptr, b == nullptr);
            if (o == nullptr || o->isStaticObject()) {
                continue;
            }
            const btScalar d = std::max(
                (o->getWorldTransform().getOrigin() - b->getWorldTransform().getOrigin()).length(),
                (o->getLinearVelocity() - b->getLinearVelocity()).length() / 60);
            worst = std::max(worst, d);
            ASSERT_LE(d, kTolerance) << "body " << i << " step " << step;
            ASSERT_EQ(o->getActivationState(), b->getActivationState())
                << "body " << i << " step " << step;
            sleepingSeen += o->getActivationState() == ISLAND_SLEEPING ? 1 : 0;
        }
        const auto ownIslands = Islands(own);
        ASSERT_EQ(ownIslands, Islands(bullet)) << "step " << step;
        for (const auto& island : ownIslands) {
            islandsSeen += island.size() > 1 ? 1 : 0;
        }
    }
    gDeactivationTime = savedDeactivationTime;
    // Bodies must have come to rest and touched each other for sleep and islands to be tested.
    EXPECT_GT(sleepingSeen, 300);
    EXPECT_GT(islandsSeen, 100);
    std::printf(
        "islands steps=420 max_difference_m=%g tolerance_m=%g sleeping_body_steps=%d "
        "shared_islands=%d\n",
        double(worst), double(kTolerance), sleepingSeen, islandsSeen);
}

}  // namespace
}  // namespace engine::physics_detail
