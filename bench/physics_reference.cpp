// The physics layer's own pieces beside the Bullet algorithms they replace, on a battle's
// sizes, printed as name=value lines (own, Bullet and their ratio): the broadphase step of a
// 40 x 40 field (mesh and trigger box per block, trees) with 30 moving diggers, one ball-mesh
// contact test, one block mesh rebuild, and a dynamics world step over the whole field.
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionDispatch/btConvexConcaveCollisionAlgorithm.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "engine/physics/BulletMesh.h"
#include "engine/physics/GridBroadphase.h"
#include "engine/physics/MovingBodiesWorld.h"
#include "engine/physics/SphereMeshCollision.h"
#include "tests/support/PhysicsReference.h"

namespace {

using namespace physicstest;
using namespace engine::physics_detail;
using Clock = std::chrono::steady_clock;

constexpr int kSide = 40;
constexpr int kDiggers = 30;

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void PrintPair(const char* name, const char* unit, double own, double bullet) {
    std::printf("%s_%s_own=%.3f\n%s_%s_bullet=%.3f\n%s_speedup=%.2f\n", name, unit, own, name, unit,
                bullet, name, bullet / own);
}

// One broadphase step as a battle makes it: every digger moves, a couple of blocks' boxes
// grow (refilled ground), then the pairs are updated. Microseconds per step, median.
double BroadphaseStepUs(btBroadphaseInterface& broadphase) {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    const int still = btBroadphaseProxy::StaticFilter;
    const int stillMask = btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter;
    std::vector<btBroadphaseProxy*> blocks;
    intptr_t user = 1;
    const auto add = [&](const btVector3& lo, const btVector3& hi, int group, int mask) {
        return broadphase.createProxy(lo, hi, BOX_SHAPE_PROXYTYPE, reinterpret_cast<void*>(user++),
                                      group, mask, &dispatcher);
    };
    for (int x = 0; x < kSide; ++x) {
        for (int z = 0; z < kSide; ++z) {
            // The block's mesh and its trigger box under it.
            blocks.push_back(add(btVector3(x - 0.02f, -1.02f, z - 0.02f),
                                 btVector3(x + 1.02f, 0.02f, z + 1.02f), still, stillMask));
            add(btVector3(float(x), -1, float(z)), btVector3(x + 1.0f, 0, z + 1.0f), still,
                stillMask);
        }
    }
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> across(1.0f, kSide - 1.0f);
    for (int t = 0; t < 100; ++t) {
        const btVector3 c(across(rng), 0.5f, across(rng));
        add(c - btVector3(0.2f, 0.5f, 0.2f), c + btVector3(0.2f, 0.5f, 0.2f), still, stillMask);
    }
    std::vector<btBroadphaseProxy*> diggers;
    std::vector<btVector3> at;
    for (int i = 0; i < kDiggers; ++i) {
        at.emplace_back(across(rng), 0.5f, across(rng));
        diggers.push_back(add(at.back() - btVector3(0.4f, 0.5f, 0.4f),
                              at.back() + btVector3(0.4f, 0.5f, 0.4f),
                              btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter));
    }
    broadphase.calculateOverlappingPairs(&dispatcher);
    std::vector<double> us;
    for (int step = 0; step < 3000; ++step) {
        const auto t0 = Clock::now();
        for (int i = 0; i < kDiggers; ++i) {
            const float a = 0.02f * float(step) + float(i);
            at[i] += btVector3(std::cos(a), 0, std::sin(a)) * 0.06f;
            broadphase.setAabb(diggers[i], at[i] - btVector3(0.4f, 0.5f, 0.4f),
                               at[i] + btVector3(0.4f, 0.5f, 0.4f), &dispatcher);
        }
        for (int k = 0; k < 2; ++k) {
            btBroadphaseProxy* b = blocks[rng() % blocks.size()];
            broadphase.setAabb(b, b->m_aabbMin, b->m_aabbMax + btVector3(0.01f, 0, 0.01f),
                               &dispatcher);
        }
        broadphase.calculateOverlappingPairs(&dispatcher);
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    return Median(us);
}

// One contact test of a ball against a carved block, as the dispatcher runs it every step for
// each touching pair: the algorithm made once, its manifold kept. Nanoseconds per test.
double BallMeshNs(btCollisionAlgorithmCreateFunc& create, bool ownMesh) {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    const TriangleMesh block = BlockMesh(0, 0, 0.5f, 0, 16);
    RebuildableMesh own;
    own.Rebuild(block.Vertices, block.Indices);
    ReferenceMesh bullet(block);
    btCollisionObject mesh;
    mesh.setCollisionShape(ownMesh ? static_cast<btCollisionShape*>(own.Shape()) : bullet.Shape());
    std::vector<double> ns;
    std::mt19937 rng(4);
    std::uniform_real_distribution<float> across(0.2f, 0.8f);
    for (int round = 0; round < 31; ++round) {
        btSphereShape ball(0.3f);
        btCollisionObject body;
        body.setCollisionShape(&ball);
        body.setWorldTransform(
            btTransform(btQuaternion::getIdentity(), btVector3(across(rng), 0.28f, across(rng))));
        btCollisionObjectWrapper bodyWrap(nullptr, &ball, &body, body.getWorldTransform(), -1, -1);
        btCollisionObjectWrapper meshWrap(nullptr, mesh.getCollisionShape(), &mesh,
                                          mesh.getWorldTransform(), -1, -1);
        btCollisionAlgorithmConstructionInfo info(&dispatcher, 1);
        btCollisionAlgorithm* algorithm =
            create.CreateCollisionAlgorithm(info, &bodyWrap, &meshWrap);
        btManifoldResult result(&bodyWrap, &meshWrap);
        btDispatcherInfo dispatchInfo;
        constexpr int kCalls = 2000;
        const auto t0 = Clock::now();
        for (int k = 0; k < kCalls; ++k) {
            algorithm->processCollision(&bodyWrap, &meshWrap, dispatchInfo, &result);
        }
        ns.push_back(std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / kCalls);
        algorithm->~btCollisionAlgorithm();
        dispatcher.freeCollisionAlgorithm(algorithm);
    }
    return Median(ns);
}

// A carved block's collision mesh rebuilt: the reused buffers of the own shape, against a
// new mesh array and tree for Bullet's. Microseconds per rebuild.
double RebuildUs(bool own) {
    const TriangleMesh a = BlockMesh(0, 0, 0.4f, 0, 16), b = BlockMesh(0, 0, 0.5f, 1, 20);
    RebuildableMesh mesh;
    std::vector<double> us;
    for (int round = 0; round < 31; ++round) {
        constexpr int kRebuilds = 200;
        const auto t0 = Clock::now();
        for (int k = 0; k < kRebuilds; ++k) {
            const TriangleMesh& m = k % 2 ? a : b;
            if (own) {
                mesh.Rebuild(m.Vertices, m.Indices);
            } else {
                ReferenceMesh rebuilt(m);
            }
        }
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count() /
                     kRebuilds);
    }
    return Median(us);
}

// One dynamics step of the whole field (a mesh per block, 30 balls rolling about) in
// the world that walks only the bodies that can move, and in Bullet's, both refreshing only
// moving boxes and on the same broadphase. Microseconds per step.
double WorldStepUs(bool own) {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    GridBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    if (own) {
        world = std::make_unique<MovingBodiesWorld>(&dispatcher, &broadphase, &solver, &config);
    } else {
        world =
            std::make_unique<btDiscreteDynamicsWorld>(&dispatcher, &broadphase, &solver, &config);
    }
    world->setForceUpdateAllAabbs(false);
    world->getDispatchInfo().m_useContinuous = false;
    std::vector<std::unique_ptr<ReferenceMesh>> meshes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::mt19937 rng(5);
    const auto add = [&](btCollisionShape* shape, btScalar mass, const btVector3& at) {
        btVector3 inertia(0, 0, 0);
        if (mass > 0) {
            shape->calculateLocalInertia(mass, inertia);
        }
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        info.m_startWorldTransform.setOrigin(at);
        bodies.push_back(std::make_unique<btRigidBody>(info));
        btRigidBody* body = bodies.back().get();
        if (mass == 0) {
            body->setIslandTag(-1);
            body->setCompanionId(-2);
            world->addRigidBody(body, btBroadphaseProxy::StaticFilter,
                                btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
        } else {
            world->addRigidBody(body);
        }
    };
    for (int x = 0; x < kSide; ++x) {
        for (int z = 0; z < kSide; ++z) {
            meshes.push_back(std::make_unique<ReferenceMesh>(
                RandomBlock(static_cast<float>(x), static_cast<float>(z), rng)));
            add(meshes.back()->Shape(), 0, btVector3(0, 0, 0));
        }
    }
    btSphereShape ball(0.3f);
    std::uniform_real_distribution<float> across(1.0f, kSide - 1.0f);
    for (int i = 0; i < kDiggers; ++i) {
        add(&ball, 1, btVector3(across(rng), 0.5f, across(rng)));
    }
    std::vector<double> us;
    for (int step = 0; step < 600; ++step) {
        const auto t0 = Clock::now();
        // The diggers keep moving, as in a battle, so none of them sleeps.
        for (int i = 0; i < kDiggers; ++i) {
            btRigidBody* digger = bodies[bodies.size() - kDiggers + i].get();
            const float a = 0.02f * float(step) + float(i);
            const btVector3 v = digger->getLinearVelocity();
            digger->activate(true);
            digger->setLinearVelocity(btVector3(2 * std::cos(a), v.y(), 2 * std::sin(a)));
        }
        world->stepSimulation(btScalar(1) / 50, 0);
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    for (auto& b : bodies) {
        world->removeRigidBody(b.get());
    }
    return Median(us);
}

}  // namespace

int main() {
    GridBroadphase grid;
    btDbvtBroadphase tree;
    const double gridUs = BroadphaseStepUs(grid);
    const double treeUs = BroadphaseStepUs(tree);
    PrintPair("broadphase_step", "us", gridUs, treeUs);

    SphereMeshAlgorithm::CreateFunc own;
    btConvexConcaveCollisionAlgorithm::CreateFunc bullet;
    PrintPair("ball_mesh_contact", "ns", BallMeshNs(own, true), BallMeshNs(bullet, false));
    // The own mesh shape alone: Bullet's algorithm on it against Bullet's algorithm on the tree.
    PrintPair("mesh_shape_contact", "ns", BallMeshNs(bullet, true), BallMeshNs(bullet, false));
    PrintPair("mesh_rebuild", "us", RebuildUs(true), RebuildUs(false));
    PrintPair("world_step", "us", WorldStepUs(true), WorldStepUs(false));
    return 0;
}
