// Ball-versus-mesh contacts against Bullet's own path for them: its convex-versus-mesh
// algorithm over its mesh tree, which tests each triangle with the sphere-triangle detector.
// Random balls over random intact and carved blocks, the mesh on either side of the pair,
// moved and turned.
#include "engine/physics/SphereMeshCollision.h"

#include <BulletCollision/CollisionDispatch/btConvexConcaveCollisionAlgorithm.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/physics/BulletMesh.h"
#include "tests/support/PhysicsReference.h"

namespace engine::physics_detail {
namespace {

using namespace physicstest;

// Both sides evaluate the detector's float expressions in the same order, so contacts are
// expected to agree to the last bit; this bound (metres for points and depths, length of the
// difference of unit normals) only leaves room for a compiler contracting them differently.
constexpr btScalar kTolerance = 1e-5f;

struct Agreement {
    int Pairs = 0;
    int PairsWithContacts = 0;
    int Contacts = 0;
    int FaceContacts = 0;  // normal along the triangle's own normal
    int EdgeContacts = 0;  // at an edge or corner: the normal leans off the face
    btScalar MaxPoint = 0, MaxNormal = 0, MaxDepth = 0;
};

void SortContacts(std::vector<Contact>& contacts) {
    std::sort(contacts.begin(), contacts.end(), [](const Contact& x, const Contact& y) {
        return x.Triangle != y.Triangle ? x.Triangle < y.Triangle : x.Depth < y.Depth;
    });
}

// Compares the contacts of one pair, which the two sides report in different triangle
// orders (a walk over a list against a walk down a tree).
void ExpectSameContacts(std::vector<Contact> own, std::vector<Contact> bullet,
                        const TriangleMesh& mesh, Agreement& agreement, const std::string& where) {
    SortContacts(own);
    SortContacts(bullet);
    ++agreement.Pairs;
    ASSERT_EQ(own.size(), bullet.size()) << where;
    agreement.PairsWithContacts += own.empty() ? 0 : 1;
    for (size_t i = 0; i < own.size(); ++i) {
        const Contact& o = own[i];
        const Contact& b = bullet[i];
        ASSERT_EQ(o.Triangle, b.Triangle) << where;
        const btScalar point = (o.Point - b.Point).length();
        const btScalar normal = (o.Normal - b.Normal).length();
        const btScalar depth = btFabs(o.Depth - b.Depth);
        EXPECT_LE(point, kTolerance) << where << " triangle " << o.Triangle;
        EXPECT_LE(normal, kTolerance) << where << " triangle " << o.Triangle;
        EXPECT_LE(depth, kTolerance) << where << " triangle " << o.Triangle;
        agreement.MaxPoint = std::max(agreement.MaxPoint, point);
        agreement.MaxNormal = std::max(agreement.MaxNormal, normal);
        agreement.MaxDepth = std::max(agreement.MaxDepth, depth);
        ++agreement.Contacts;
        const glm::vec3& a = mesh.Vertices[mesh.Indices[3 * o.Triangle]];
        const glm::vec3& c1 = mesh.Vertices[mesh.Indices[3 * o.Triangle + 1]];
        const glm::vec3& c2 = mesh.Vertices[mesh.Indices[3 * o.Triangle + 2]];
        const glm::vec3 n = glm::normalize(glm::cross(c1 - a, c2 - a));
        const float along =
            std::fabs(glm::dot(n, glm::vec3(b.Normal.x(), b.Normal.y(), b.Normal.z())));
        (along > 0.9999f ? agreement.FaceContacts : agreement.EdgeContacts) += 1;
    }
}

TEST(SphereMeshCollision, ContactsMatchBulletsSphereTriangleDetectorOnRandomScenes) {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    SphereMeshAlgorithm::CreateFunc own;
    SphereMeshAlgorithm::CreateFunc ownMeshFirst;
    ownMeshFirst.m_swapped = true;
    btConvexConcaveCollisionAlgorithm::CreateFunc bullet;
    btConvexConcaveCollisionAlgorithm::SwappedCreateFunc bulletMeshFirst;

    std::mt19937 rng(20261225);
    std::uniform_real_distribution<float> across(-0.3f, 1.3f);
    std::uniform_real_distribution<float> radius(0.05f, 0.7f);
    std::uniform_real_distribution<float> offset(-5.0f, 5.0f);
    Agreement agreement;
    for (int scene = 0; scene < 300; ++scene) {
        const TriangleMesh block = RandomBlock(0, 0, rng);
        RebuildableMesh ownMesh;
        ASSERT_EQ(ownMesh.Rebuild(block.Vertices, block.Indices),
                  static_cast<int>(block.Indices.size() / 3));
        ReferenceMesh bulletMesh(block);
        // Half the scenes move and turn the mesh: contacts come out in world space.
        btTransform place = btTransform::getIdentity();
        if (scene % 2 == 1) {
            place =
                btTransform(RandomRotation(rng), btVector3(offset(rng), offset(rng), offset(rng)));
        }
        btCollisionObject ownObject, bulletObject;
        ownObject.setCollisionShape(ownMesh.Shape());
        bulletObject.setCollisionShape(bulletMesh.Shape());
        ownObject.setWorldTransform(place);
        bulletObject.setWorldTransform(place);
        for (int n = 0; n < 20; ++n) {
            btSphereShape ball(radius(rng));
            std::uniform_real_distribution<float> height(-1.1f, ball.getRadius() + 0.05f);
            btCollisionObject ballObject;
            ballObject.setCollisionShape(&ball);
            ballObject.setWorldTransform(
                place *
                btTransform(RandomRotation(rng), btVector3(across(rng), height(rng), across(rng))));
            const bool meshFirst = n % 2 == 1;
            const auto ownContacts = RunAlgorithm(meshFirst ? ownMeshFirst : own, dispatcher,
                                                  ballObject, ownObject, meshFirst);
            const auto bulletContacts = RunAlgorithm(
                meshFirst ? static_cast<btCollisionAlgorithmCreateFunc&>(bulletMeshFirst) : bullet,
                dispatcher, ballObject, bulletObject, meshFirst);
            ExpectSameContacts(ownContacts, bulletContacts, block, agreement,
                               "scene " + std::to_string(scene) + " ball " + std::to_string(n));
            if (HasFatalFailure()) {
                return;
            }
        }
    }
    // The scenes must reach faces, edges and corners for the comparison to cover the detector.
    EXPECT_GT(agreement.PairsWithContacts, agreement.Pairs / 3);
    EXPECT_GT(agreement.FaceContacts, 500);
    EXPECT_GT(agreement.EdgeContacts, 1000);
    std::printf(
        "sphere_mesh pairs=%d with_contacts=%d contacts=%d face=%d edge=%d max_point_m=%g "
        "max_normal=%g max_depth_m=%g tolerance=%g\n",
        agreement.Pairs, agreement.PairsWithContacts, agreement.Contacts, agreement.FaceContacts,
        agreement.EdgeContacts, double(agreement.MaxPoint), double(agreement.MaxNormal),
        double(agreement.MaxDepth), double(kTolerance));
}

}  // namespace
}  // namespace engine::physics_detail
