// Random scenes of block meshes and moving bodies, and the harness that runs one narrowphase
// algorithm on one pair and records every contact it reports, for the differential tests and
// the benchmark that compare engine/physics's own pieces with the Bullet algorithms they
// replace. Includes Bullet: for engine tests and benchmarks only.
#pragma once

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <btBulletCollisionCommon.h>
#include <glm/glm.hpp>

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

namespace physicstest {

struct TriangleMesh {
    std::vector<glm::vec3> Vertices;
    std::vector<uint32_t> Indices;
};

// A block of side 1 with its low corner at (x0, z0), the shape block meshes have: with
// `bite` 0 an intact top face of two triangles; otherwise the top fanned around a round bite
// of that radius out of corner `corner` (0..3), with walls `depth` deep along the bite.
inline TriangleMesh BlockMesh(float x0, float z0, float bite, int corner, int arcPoints,
                              float depth = 1.0f) {
    TriangleMesh m;
    if (bite <= 0) {
        m.Vertices = {{x0, 0, z0}, {x0, 0, z0 + 1}, {x0 + 1, 0, z0 + 1}, {x0 + 1, 0, z0}};
        m.Indices = {0, 1, 2, 0, 2, 3};
        return m;
    }
    // Built for the bite at the low corner, then turned about the block's centre.
    std::vector<glm::vec2> outline = {{1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < arcPoints; ++i) {
        const float a = 1.5707964f * float(i) / float(arcPoints - 1);
        outline.push_back({bite * std::sin(a), bite * std::cos(a)});
    }
    const auto turn = [&](glm::vec2 p) {
        glm::vec2 q = p - glm::vec2(0.5f);
        for (int k = 0; k < corner; ++k) {
            q = {-q.y, q.x};
        }
        return q + glm::vec2(0.5f + x0, 0.5f + z0);
    };
    const glm::vec2 centre = turn({0.75f, 0.75f});
    m.Vertices.push_back({centre.x, 0, centre.y});
    for (glm::vec2 p : outline) {
        const glm::vec2 q = turn(p);
        m.Vertices.push_back({q.x, 0, q.y});
    }
    const auto n = static_cast<uint32_t>(outline.size());
    // Turning keeps the winding, so every top triangle faces up.
    for (uint32_t i = 0; i < n; ++i) {
        m.Indices.insert(m.Indices.end(), {0, 1 + (i + 1) % n, 1 + i});
    }
    for (size_t i = 3; i + 1 < outline.size(); ++i) {
        const glm::vec2 p = turn(outline[i]), q = turn(outline[i + 1]);
        const auto j = static_cast<uint32_t>(m.Vertices.size());
        m.Vertices.insert(m.Vertices.end(),
                          {{p.x, 0, p.y}, {p.x, -depth, p.y}, {q.x, 0, q.y}, {q.x, -depth, q.y}});
        m.Indices.insert(m.Indices.end(), {j, j + 2, j + 1, j + 2, j + 3, j + 1});
    }
    return m;
}

// A random block: about a third intact, the rest bitten from a random corner.
inline TriangleMesh RandomBlock(float x0, float z0, std::mt19937& rng) {
    std::uniform_real_distribution<float> bite(0.2f, 0.7f);
    const bool intact = rng() % 3 == 0;
    return BlockMesh(x0, z0, intact ? 0.0f : bite(rng), static_cast<int>(rng() % 4),
                     4 + static_cast<int>(rng() % 14));
}

// Bullet's own triangle mesh with its tree over the same triangles.
class ReferenceMesh {
public:
    explicit ReferenceMesh(const TriangleMesh& m) {
        for (const glm::vec3& v : m.Vertices) {
            _vertices.insert(_vertices.end(), {v.x, v.y, v.z});
        }
        _indices.assign(m.Indices.begin(), m.Indices.end());
        _array = std::make_unique<btTriangleIndexVertexArray>(
            static_cast<int>(_indices.size() / 3), _indices.data(), 3 * int(sizeof(int)),
            static_cast<int>(m.Vertices.size()), _vertices.data(), 3 * int(sizeof(btScalar)));
        _shape = std::make_unique<btBvhTriangleMeshShape>(_array.get(), true, true);
    }
    btBvhTriangleMeshShape* Shape() { return _shape.get(); }

private:
    std::vector<btScalar> _vertices;
    std::vector<int> _indices;
    std::unique_ptr<btTriangleIndexVertexArray> _array;
    std::unique_ptr<btBvhTriangleMeshShape> _shape;
};

// One contact as an algorithm hands it to its result. Mesh algorithms test each triangle as
// the second body whichever side the mesh is on, so the normal is the triangle's side's
// (toward the other body) and the point lies on the triangle.
struct Contact {
    int Triangle = -1;
    btVector3 Normal{0, 0, 0};
    btVector3 Point{0, 0, 0};
    btScalar Depth = 0;
};

// Records every contact an algorithm reports instead of keeping four in a manifold, so two
// algorithms that meet the triangles in different orders can be compared contact by contact.
class RecordingResult : public btManifoldResult {
public:
    RecordingResult(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b,
                    bool meshIsA)
        : btManifoldResult(a, b), _meshIsA(meshIsA) {}

    void addContactPoint(const btVector3& normalOnBInWorld, const btVector3& pointInWorld,
                         btScalar depth) override {
        Contacts.push_back({_meshIsA ? m_index0 : m_index1, normalOnBInWorld, pointInWorld, depth});
    }

    std::vector<Contact> Contacts;

private:
    bool _meshIsA;
};

// Runs the algorithm `create` makes for (other, mesh) in that order, or (mesh, other) when
// `meshFirst`, once, and returns what it reported.
inline std::vector<Contact> RunAlgorithm(btCollisionAlgorithmCreateFunc& create,
                                         btCollisionDispatcher& dispatcher,
                                         btCollisionObject& other, btCollisionObject& mesh,
                                         bool meshFirst) {
    btCollisionObjectWrapper otherWrap(nullptr, other.getCollisionShape(), &other,
                                       other.getWorldTransform(), -1, -1);
    btCollisionObjectWrapper meshWrap(nullptr, mesh.getCollisionShape(), &mesh,
                                      mesh.getWorldTransform(), -1, -1);
    const btCollisionObjectWrapper* a = meshFirst ? &meshWrap : &otherWrap;
    const btCollisionObjectWrapper* b = meshFirst ? &otherWrap : &meshWrap;
    btCollisionAlgorithmConstructionInfo info(&dispatcher, 1);
    btCollisionAlgorithm* algorithm = create.CreateCollisionAlgorithm(info, a, b);
    RecordingResult result(a, b, meshFirst);
    btDispatcherInfo dispatchInfo;
    algorithm->processCollision(a, b, dispatchInfo, &result);
    algorithm->~btCollisionAlgorithm();
    dispatcher.freeCollisionAlgorithm(algorithm);
    return result.Contacts;
}

// A random moving shape of the sizes the game uses: balls (diggers), capsules and boxes.
enum class Kind { Sphere, Capsule, Box };

inline std::unique_ptr<btConvexShape> RandomShape(Kind kind, std::mt19937& rng) {
    std::uniform_real_distribution<float> size(0.1f, 0.7f);
    switch (kind) {
        case Kind::Sphere:
            return std::make_unique<btSphereShape>(size(rng));
        case Kind::Capsule:
            return std::make_unique<btCapsuleShape>(size(rng) * 0.6f, size(rng));
        case Kind::Box:
            break;
    }
    return std::make_unique<btBoxShape>(btVector3(size(rng), size(rng), size(rng)) * 0.7f);
}

inline btQuaternion RandomRotation(std::mt19937& rng) {
    std::normal_distribution<float> n(0.0f, 1.0f);
    btQuaternion q(n(rng), n(rng), n(rng), n(rng));
    return q.normalized();
}

}  // namespace physicstest
