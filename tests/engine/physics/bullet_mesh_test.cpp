// The rebuildable mesh shape against Bullet's own mesh shape with its tree (the same contacts
// for balls, capsules and boxes through Bullet's convex-versus-mesh algorithm, the same ray
// hits, bounds that cover Bullet's), and the contact fix-ups against Bullet's internal-edge
// utility: the same normals on edges inside one mesh, and the cases where they differ on
// purpose.
#include "engine/physics/BulletMesh.h"

#include <BulletCollision/CollisionDispatch/btConvexConcaveCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/PhysicsReference.h"

namespace engine::physics_detail {
namespace {

using namespace physicstest;

// Contacts and ray hits from the same per-triangle algorithms: any difference could only come
// from the triangles each shape hands over, so they must agree exactly but for float noise.
constexpr btScalar kTolerance = 1e-5f;

struct MeshPair {
    explicit MeshPair(const TriangleMesh& m) : Mesh(m), Bullet(m) {
        Own.Rebuild(m.Vertices, m.Indices);
        OwnObject.setCollisionShape(Own.Shape());
        BulletObject.setCollisionShape(Bullet.Shape());
    }
    void Place(const btTransform& t) {
        OwnObject.setWorldTransform(t);
        BulletObject.setWorldTransform(t);
    }
    TriangleMesh Mesh;
    RebuildableMesh Own;
    ReferenceMesh Bullet;
    btCollisionObject OwnObject, BulletObject;
};

void SortContacts(std::vector<Contact>& contacts) {
    std::sort(contacts.begin(), contacts.end(), [](const Contact& x, const Contact& y) {
        if (x.Triangle != y.Triangle) {
            return x.Triangle < y.Triangle;
        }
        if (x.Depth != y.Depth) {
            return x.Depth < y.Depth;
        }
        return x.Point.x() < y.Point.x();
    });
}

TEST(RebuildableMesh, ConvexContactsMatchBulletsMeshTreeForBallsCapsulesAndBoxes) {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btConvexConcaveCollisionAlgorithm::CreateFunc create;
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> across(-0.3f, 1.3f);
    std::uniform_real_distribution<float> height(-1.1f, 0.6f);
    int pairs = 0, contacts = 0;
    btScalar worst = 0;
    for (int scene = 0; scene < 120; ++scene) {
        MeshPair mesh(RandomBlock(0, 0, rng));
        for (int n = 0; n < 15; ++n) {
            const auto kind = static_cast<Kind>(n % 3);
            const auto shape = RandomShape(kind, rng);
            btCollisionObject body;
            body.setCollisionShape(shape.get());
            body.setWorldTransform(
                btTransform(RandomRotation(rng), btVector3(across(rng), height(rng), across(rng))));
            auto own = RunAlgorithm(create, dispatcher, body, mesh.OwnObject, false);
            auto bullet = RunAlgorithm(create, dispatcher, body, mesh.BulletObject, false);
            SortContacts(own);
            SortContacts(bullet);
            const std::string where =
                "scene " + std::to_string(scene) + " body " + std::to_string(n);
            ASSERT_EQ(own.size(), bullet.size()) << where;
            for (size_t i = 0; i < own.size(); ++i) {
                ASSERT_EQ(own[i].Triangle, bullet[i].Triangle) << where;
                const btScalar d = std::max({(own[i].Point - bullet[i].Point).length(),
                                             (own[i].Normal - bullet[i].Normal).length(),
                                             btFabs(own[i].Depth - bullet[i].Depth)});
                EXPECT_LE(d, kTolerance) << where;
                worst = std::max(worst, d);
            }
            ++pairs;
            contacts += static_cast<int>(own.size());
        }
    }
    EXPECT_GT(contacts, pairs);
    std::printf("mesh_shape pairs=%d contacts=%d max_difference=%g tolerance=%g\n", pairs, contacts,
                double(worst), double(kTolerance));
}

// The closest hit of a ray through the triangles a shape hands over.
struct ClosestHit : btTriangleRaycastCallback {
    ClosestHit(const btVector3& from, const btVector3& to)
        : btTriangleRaycastCallback(from, to, kF_KeepUnflippedNormal) {}
    btScalar reportHit(const btVector3& normal, btScalar fraction, int, int triangle) override {
        if (fraction < m_hitFraction) {
            m_hitFraction = fraction;
            Normal = normal;
            Triangle = triangle;
        }
        return m_hitFraction;
    }
    btVector3 Normal{0, 0, 0};
    int Triangle = -1;
};

TEST(RebuildableMesh, RayHitsMatchBulletsMeshTree) {
    std::mt19937 rng(12);
    std::uniform_real_distribution<float> across(-0.5f, 1.5f);
    std::uniform_real_distribution<float> height(-1.5f, 1.5f);
    int hits = 0, rays = 0;
    for (int scene = 0; scene < 100; ++scene) {
        MeshPair mesh(RandomBlock(0, 0, rng));
        for (int n = 0; n < 30; ++n, ++rays) {
            const btVector3 from(across(rng), height(rng), across(rng));
            const btVector3 to(across(rng), height(rng), across(rng));
            ClosestHit own(from, to), bullet(from, to);
            // The physics world's ray cast hands the shape the ray's box, as here.
            btVector3 lo = from, hi = from;
            lo.setMin(to);
            hi.setMax(to);
            mesh.Own.Shape()->processAllTriangles(&own, lo, hi);
            mesh.Bullet.Shape()->performRaycast(&bullet, from, to);
            ASSERT_EQ(own.Triangle >= 0, bullet.Triangle >= 0) << scene << " " << n;
            if (bullet.Triangle < 0) {
                continue;
            }
            ++hits;
            EXPECT_NEAR(own.m_hitFraction, bullet.m_hitFraction, kTolerance);
            // Two triangles sharing the edge a ray crosses tie; either is the nearest.
            if (own.Triangle != bullet.Triangle) {
                EXPECT_NEAR(own.m_hitFraction, bullet.m_hitFraction, 1e-6f);
            } else {
                EXPECT_LE((own.Normal - bullet.Normal).length(), kTolerance);
            }
        }
    }
    EXPECT_GT(hits, rays / 5);
}

TEST(RebuildableMesh, BoundsCoverBulletsAndOnlyGrowWhileTheMeshHasTriangles) {
    // By design the box never shrinks while triangles remain: carved ground keeps the box
    // it had, so the broadphase need not re-file the block on every carve and refill. It
    // therefore covers Bullet's tight box rather than equalling it.
    std::mt19937 rng(13);
    RebuildableMesh own;
    btVector3 grownLo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), grownHi = -grownLo;
    for (int n = 0; n < 50; ++n) {
        const TriangleMesh m = RandomBlock(static_cast<float>(n % 3), 0, rng);
        ASSERT_GT(own.Rebuild(m.Vertices, m.Indices), 0);
        ReferenceMesh bullet(m);
        btVector3 ownLo, ownHi, bulletLo, bulletHi;
        own.Shape()->getAabb(btTransform::getIdentity(), ownLo, ownHi);
        bullet.Shape()->getAabb(btTransform::getIdentity(), bulletLo, bulletHi);
        grownLo.setMin(bulletLo);
        grownHi.setMax(bulletHi);
        for (int a = 0; a < 3; ++a) {
            EXPECT_LE(ownLo[a], grownLo[a] + kTolerance) << n;
            EXPECT_GE(ownHi[a], grownHi[a] - kTolerance) << n;
        }
    }
}

// A contact point as the manifold would get it, from a recorded ball-triangle contact (the
// ball is body A, the mesh body B).
btManifoldPoint ToManifoldPoint(const Contact& c, const btCollisionObject& ball,
                                const btCollisionObject& mesh) {
    const btVector3 onBall = c.Point + c.Normal * c.Depth;
    btManifoldPoint cp(ball.getWorldTransform().invXform(onBall),
                       mesh.getWorldTransform().invXform(c.Point), c.Normal, c.Depth);
    cp.m_positionWorldOnA = onBall;
    cp.m_positionWorldOnB = c.Point;
    cp.m_index1 = c.Triangle;
    return cp;
}

struct Fixed {
    btVector3 Raw, Own, Bullet;  // the detector's normal, and each side's after its fix-up
};

// Both fix-ups on the contacts of one ball against `mesh`: Bullet's internal-edge utility
// with the info map of the mesh's own tree (`info`, generated for it), and the physics
// layer's contact callback on the same contacts.
std::vector<Fixed> FixUps(MeshPair& mesh, btSphereShape& shape, const btVector3& centre) {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btConvexConcaveCollisionAlgorithm::CreateFunc create;
    btCollisionObject ball;
    ball.setCollisionShape(&shape);
    ball.setWorldTransform(btTransform(btQuaternion::getIdentity(), centre));
    btCollisionObjectWrapper ballWrap(nullptr, &shape, &ball, ball.getWorldTransform(), -1, -1);
    std::vector<Fixed> fixed;
    for (const Contact& c : RunAlgorithm(create, dispatcher, ball, mesh.BulletObject, false)) {
        const uint32_t* index = &mesh.Mesh.Indices[3 * c.Triangle];
        const auto corner = [&](int k) {
            const glm::vec3& v = mesh.Mesh.Vertices[index[k]];
            return btVector3(v.x, v.y, v.z);
        };
        btTriangleShape triangle(corner(0), corner(1), corner(2));
        btManifoldPoint bulletPoint = ToManifoldPoint(c, ball, mesh.BulletObject);
        btCollisionObjectWrapper bulletTriangle(nullptr, &triangle, &mesh.BulletObject,
                                                mesh.BulletObject.getWorldTransform(), 0,
                                                c.Triangle);
        btAdjustInternalEdgeContacts(bulletPoint, &bulletTriangle, &ballWrap, 0, c.Triangle);
        btManifoldPoint ownPoint = ToManifoldPoint(c, ball, mesh.OwnObject);
        btCollisionObjectWrapper ownTriangle(nullptr, &triangle, &mesh.OwnObject,
                                             mesh.OwnObject.getWorldTransform(), 0, c.Triangle);
        gContactAddedCallback(ownPoint, &ballWrap, -1, -1, &ownTriangle, 0, c.Triangle);
        fixed.push_back({c.Normal, ownPoint.m_normalWorldOnB, bulletPoint.m_normalWorldOnB});
    }
    return fixed;
}

class ContactFixups : public ::testing::Test {
protected:
    void SetUp() override {
        _saved = gContactAddedCallback;
        InstallContactFixup();
    }
    void TearDown() override { gContactAddedCallback = _saved; }

    // Bullet's utility reads the edge angles from an info map kept on the tree shape.
    static void GenerateEdgeInfo(MeshPair& mesh, btTriangleInfoMap& info) {
        btGenerateInternalEdgeInfo(mesh.Bullet.Shape(), &info);
    }

private:
    ContactAddedCallback _saved = nullptr;
};

// The own fix-up leaves a normal alone while it leans less than this off the face's (a cosine
// of 0.9999, under a degree): such a lean gives no bump worth a correction. Bullet's utility
// stands those up too, so the two normals may differ by up to the length of that lean.
constexpr btScalar kUncorrectedLean = 0.01415f;

TEST_F(ContactFixups, EdgesInsideOneFlatMeshGetTheFaceNormalOnBothSides) {
    // A block's top face is a fan of coplanar triangles: a ball resting across a spoke meets
    // the neighbour triangle's edge with a leaning normal, which both fix-ups stand upright.
    std::mt19937 rng(14);
    std::uniform_real_distribution<float> radius(0.1f, 0.3f);
    std::uniform_real_distribution<float> sink(0.0f, 0.04f);
    constexpr float kBite = 0.3f;
    int leaning = 0, compared = 0;
    btScalar worst = 0;
    for (int scene = 0; scene < 60; ++scene) {
        const int corner = static_cast<int>(rng() % 4);
        MeshPair mesh(BlockMesh(0, 0, kBite, corner, 6 + scene % 10));
        btTriangleInfoMap info;
        GenerateEdgeInfo(mesh, info);
        // The corner the bite was taken from, after BlockMesh turned it there.
        glm::vec2 bitten(-0.5f, -0.5f);
        for (int k = 0; k < corner; ++k) {
            bitten = {-bitten.y, bitten.x};
        }
        bitten += glm::vec2(0.5f);
        for (int n = 0; n < 20; ++n) {
            btSphereShape ball(radius(rng));
            // Over the top, clear of the block's sides and of the bite: no walls, no seams.
            const btScalar r = ball.getRadius();
            std::uniform_real_distribution<float> inside(r + 0.06f, 1.0f - r - 0.06f);
            const btVector3 centre(inside(rng), r - sink(rng), inside(rng));
            if (glm::length(glm::vec2(centre.x(), centre.z()) - bitten) < kBite + r + 0.06f) {
                continue;
            }
            for (const Fixed& f : FixUps(mesh, ball, centre)) {
                ++compared;
                leaning += f.Raw.y() < 0.9999f ? 1 : 0;
                EXPECT_NEAR(f.Bullet.y(), 1.0f, 1e-4f) << scene << " " << n;
                EXPECT_LE((f.Own - f.Bullet).length(), kUncorrectedLean) << scene << " " << n;
                // Where the lean is worth correcting, both sides give the same normal.
                if (f.Raw.y() < 0.9999f) {
                    EXPECT_LE((f.Own - f.Bullet).length(), 1e-4f) << scene << " " << n;
                }
                worst = std::max(worst, (f.Own - f.Bullet).length());
            }
        }
    }
    EXPECT_GT(compared, 200);
    EXPECT_GT(leaning, 20);  // enough bumps for the agreement to mean something
    std::printf("edge_fixups contacts=%d leaning=%d max_normal_difference=%g tolerance=%g\n",
                compared, leaning, double(worst), double(kUncorrectedLean));
}

TEST_F(ContactFixups, DifferFromBulletWhereTheGroundGoesOnBeyondTheMesh) {
    // Bullet's utility knows only the edges inside one mesh. Here every block is a mesh of
    // its own and walls stand on every real drop, so the physics layer also stands up the
    // normals Bullet leaves leaning: at the seam to the next block, at a hole's rim seen
    // from above, and under a face that grew through a body (lifted on top, not pushed down).
    struct Case {
        const char* Name;
        TriangleMesh Mesh;
        float Radius;
        btVector3 Centre;
        bool BulletLeans;  // Bullet's normal is off the vertical (or points down)
    };
    const Case cases[] = {
        // Just beyond the block's side x = 1, where the next block (another mesh) goes on.
        {"seam to the next block", BlockMesh(0, 0, 0, 0, 0), 0.25f, {1.05f, 0.22f, 0.5f}, true},
        // On the ground just beside the hole bitten from corner (0, 0) with radius 0.5, low
        // enough to touch the top of its wall.
        {"rim of a hole", BlockMesh(0, 0, 0.5f, 0, 12), 0.25f, {0.389f, 0.24f, 0.389f}, true},
        // Under the intact top: Bullet pushes down, the physics layer lifts.
        {"under a face", BlockMesh(0, 0, 0, 0, 0), 0.3f, {0.5f, -0.1f, 0.5f}, true},
    };
    for (const Case& c : cases) {
        MeshPair mesh(c.Mesh);
        btTriangleInfoMap info;
        GenerateEdgeInfo(mesh, info);
        btSphereShape ball(c.Radius);
        const auto fixed = FixUps(mesh, ball, c.Centre);
        ASSERT_FALSE(fixed.empty()) << c.Name;
        bool bulletLeans = false;
        for (const Fixed& f : fixed) {
            // Whatever Bullet does, the body is on or over continuing ground: pushed up.
            EXPECT_GT(f.Own.y(), 0.9999f) << c.Name;
            bulletLeans |= f.Bullet.y() < 0.99f;
        }
        EXPECT_EQ(bulletLeans, c.BulletLeans) << c.Name;
    }
}

}  // namespace
}  // namespace engine::physics_detail
