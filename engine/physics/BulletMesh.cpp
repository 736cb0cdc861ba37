// Rebuildable static triangle mesh and the contact fix-up against triangle edges.
#include "engine/physics/BulletMesh.h"

#include "engine/core/Log.h"

#include <BulletCollision/BroadphaseCollision/btQuantizedBvh.h>
#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>

#include <cmath>
#include <utility>

namespace engine::physics_detail {

namespace {

// Contacts this close to a triangle edge count as edge contacts.
constexpr float kEdgeDistance = 0.05f;
// A face whose normal is this close to vertical is ground that bodies walk on.
constexpr float kFlatFaceCos = 0.99f;
// The plain tree builds in about half the time of the quantized one, and block meshes are
// rebuilt far more often than they are large.
constexpr bool kQuantized = false;

bool Finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

// Bullet recomputes a mesh's local box with six support-vertex sweeps over every triangle,
// which costs more than building the tree; the box of the kept vertices is known already.
class RebuildableMesh::TreeShape : public btBvhTriangleMeshShape {
public:
    using btBvhTriangleMeshShape::btBvhTriangleMeshShape;
    void SetLocalBox(const btVector3& lo, const btVector3& hi) {
        const btVector3 margin(getMargin(), getMargin(), getMargin());
        m_localAabbMin = lo - margin;
        m_localAabbMax = hi + margin;
    }
};

RebuildableMesh::RebuildableMesh() {
    btIndexedMesh part;
    part.m_numTriangles = 0;
    part.m_numVertices = 0;
    part.m_triangleIndexStride = 3 * sizeof(int);
    part.m_vertexStride = 3 * sizeof(float);
    part.m_indexType = PHY_INTEGER;
    part.m_vertexType = PHY_FLOAT;
    part.m_triangleIndexBase = nullptr;
    part.m_vertexBase = nullptr;
    _array.addIndexedMesh(part, PHY_INTEGER);
}

RebuildableMesh::~RebuildableMesh() = default;

int RebuildableMesh::Rebuild(std::span<const glm::vec3> vertices,
                             std::span<const uint32_t> indices) {
    _vertices.clear();
    _vertices.reserve(vertices.size() * 3);
    for (const glm::vec3& v : vertices) {
        _vertices.push_back(v.x);
        _vertices.push_back(v.y);
        _vertices.push_back(v.z);
    }
    _indices.clear();
    _indices.reserve(indices.size());
    int dropped = 0;
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        const glm::vec3& a = vertices[indices[t]];
        const glm::vec3& b = vertices[indices[t + 1]];
        const glm::vec3& c = vertices[indices[t + 2]];
        const glm::vec3 n = glm::cross(b - a, c - a);
        // Zero-area triangles give undefined normals and non-finite ones poison the tree.
        if (!Finite(a) || !Finite(b) || !Finite(c) || !(glm::dot(n, n) > 1e-14f)) {
            ++dropped;
            continue;
        }
        _indices.push_back(static_cast<int>(indices[t]));
        _indices.push_back(static_cast<int>(indices[t + 1]));
        _indices.push_back(static_cast<int>(indices[t + 2]));
    }
    if (dropped > 0) {
        Log().debug("physics: dropped {} degenerate triangle(s) of a mesh collider", dropped);
    }
    _triangleCount = static_cast<int>(_indices.size() / 3);
    if (_triangleCount == 0) {
        return 0;
    }
    btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT);
    btVector3 hi = -lo;
    for (int i : _indices) {
        const btVector3 v(_vertices[3 * i], _vertices[3 * i + 1], _vertices[3 * i + 2]);
        lo.setMin(v);
        hi.setMax(v);
    }

    // Buffers may have moved when they grew: point the mesh part at them again.
    btIndexedMesh& part = _array.getIndexedMeshArray()[0];
    part.m_numTriangles = _triangleCount;
    part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(_indices.data());
    part.m_numVertices = static_cast<int>(vertices.size());
    part.m_vertexBase = reinterpret_cast<const unsigned char*>(_vertices.data());

    if (!_shape) {
        _shape = std::make_unique<TreeShape>(&_array, kQuantized, true);
    } else {
        // The local box must be the new mesh's before the tree is built: with a stale box the
        // broadphase misses bodies over the new triangles and they fall through.
        _shape->SetLocalBox(lo, hi);
        _shape->buildOptimizedBvh();
    }
    _edgeInfo.clear();
    btGenerateInternalEdgeInfo(_shape.get(), &_edgeInfo);
    return _triangleCount;
}

btBvhTriangleMeshShape* RebuildableMesh::Shape() {
    return _shape.get();
}

namespace {

bool IsMeshTriangle(const btCollisionObjectWrapper* w) {
    return w->getCollisionShape()->getShapeType() == TRIANGLE_SHAPE_PROXYTYPE &&
           w->getCollisionObject()->getCollisionShape()->getShapeType() ==
               TRIANGLE_MESH_SHAPE_PROXYTYPE;
}

// Turns a contact point around so that A and B trade places.
void SwapSides(btManifoldPoint& cp) {
    std::swap(cp.m_localPointA, cp.m_localPointB);
    std::swap(cp.m_positionWorldOnA, cp.m_positionWorldOnB);
    std::swap(cp.m_partId0, cp.m_partId1);
    std::swap(cp.m_index0, cp.m_index1);
    cp.m_normalWorldOnB = -cp.m_normalWorldOnB;
}

float SegmentDistance(const btVector3& p, const btVector3& a, const btVector3& b) {
    const btVector3 ab = b - a;
    const btScalar len2 = ab.length2();
    btScalar t = len2 > 0 ? (p - a).dot(ab) / len2 : 0;
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return (p - (a + ab * t)).length();
}

// Separate mesh bodies know nothing of each other, so an edge where one body's flat ground
// meets the next body's flat ground looks like a drop-off to Bullet and the edge contact's
// normal tilts back against the motion (a bump). Meshes here put walls on every real drop, so
// an edge of a flat face that has no neighbour inside its own mesh is such a seam: the
// contact there gets the face's own normal.
void FlattenSeamContact(btManifoldPoint& cp, const btCollisionObjectWrapper* meshWrap, int partId,
                        int index) {
    const auto* tri = static_cast<const btTriangleShape*>(meshWrap->getCollisionShape());
    const btVector3& v0 = tri->m_vertices1[0];
    const btVector3& v1 = tri->m_vertices1[1];
    const btVector3& v2 = tri->m_vertices1[2];
    btVector3 faceN = (v1 - v0).cross(v2 - v0);
    if (faceN.length2() <= 0) {
        return;
    }
    faceN.normalize();
    if (btFabs(faceN.y()) < kFlatFaceCos) {
        return;
    }
    if (faceN.y() < 0) {
        faceN = -faceN;
    }
    const btTransform& tr = meshWrap->getWorldTransform();
    const btVector3 localNormal = tr.getBasis().transpose() * cp.m_normalWorldOnB;
    // Only for bodies resting on the face from above, and only when the normal is off.
    if (localNormal.dot(faceN) <= 0 || localNormal.dot(faceN) > 0.9999f) {
        return;
    }
    const auto* mesh = static_cast<const btBvhTriangleMeshShape*>(
        meshWrap->getCollisionObject()->getCollisionShape());
    const btTriangleInfoMap* infoMap = mesh->getTriangleInfoMap();
    const btTriangleInfo* info = nullptr;
    if (infoMap) {
        info = infoMap->find(btHashInt((partId << (31 - MAX_NUM_PARTS_IN_BITS)) | index));
    }
    const btScalar open = SIMD_2_PI * btScalar(0.999);
    const bool open01 = !info || info->m_edgeV0V1Angle >= open;
    const bool open12 = !info || info->m_edgeV1V2Angle >= open;
    const bool open20 = !info || info->m_edgeV2V0Angle >= open;
    const btVector3& p = cp.m_localPointB;
    const bool atSeam = (open01 && SegmentDistance(p, v0, v1) < kEdgeDistance) ||
                        (open12 && SegmentDistance(p, v1, v2) < kEdgeDistance) ||
                        (open20 && SegmentDistance(p, v2, v0) < kEdgeDistance);
    if (!atSeam) {
        return;
    }
    const btVector3 worldN = tr.getBasis() * faceN;
    const btScalar depth = (cp.m_positionWorldOnA - tr(v0)).dot(worldN);
    cp.m_normalWorldOnB = worldN;
    cp.m_distance1 = depth;
    cp.m_positionWorldOnB = cp.m_positionWorldOnA - worldN * depth;
    cp.m_localPointB = tr.invXform(cp.m_positionWorldOnB);
}

// Ground faces have solid ground beneath them. When a face appears through a body (a hole
// refilled around whatever was in it), Bullet would push the body down out of the face it is
// behind; it belongs on top. Returns true when the contact was turned into that lift.
bool LiftFromBelow(btManifoldPoint& cp, const btCollisionObjectWrapper* meshWrap,
                   const btCollisionObjectWrapper* otherWrap) {
    const auto* tri = static_cast<const btTriangleShape*>(meshWrap->getCollisionShape());
    const btVector3& v0 = tri->m_vertices1[0];
    btVector3 faceN = (tri->m_vertices1[1] - v0).cross(tri->m_vertices1[2] - v0);
    if (faceN.length2() <= 0 || !otherWrap->getCollisionShape()->isConvex()) {
        return false;
    }
    faceN.normalize();
    if (btFabs(faceN.y()) < kFlatFaceCos) {
        return false;
    }
    if (faceN.y() < 0) {
        faceN = -faceN;
    }
    const btTransform& tr = meshWrap->getWorldTransform();
    const btVector3 worldN = tr.getBasis() * faceN;
    if (cp.m_normalWorldOnB.dot(worldN) >= 0) {
        return false;  // pushed up already: an ordinary contact from above
    }
    const auto* convex = static_cast<const btConvexShape*>(otherWrap->getCollisionShape());
    const btTransform& otherTr = otherWrap->getWorldTransform();
    const btVector3 down = otherTr.getBasis().transpose() * -worldN;
    const btVector3 lowest = otherTr(convex->localGetSupportingVertex(down));
    const btScalar depth = (lowest - tr(v0)).dot(worldN);
    if (depth >= 0) {
        return false;
    }
    cp.m_normalWorldOnB = worldN;
    cp.m_distance1 = depth;
    cp.m_positionWorldOnA = lowest;
    cp.m_localPointA = otherTr.invXform(lowest);
    cp.m_positionWorldOnB = lowest - worldN * depth;
    cp.m_localPointB = tr.invXform(cp.m_positionWorldOnB);
    return true;
}

void FixMeshContact(btManifoldPoint& cp, const btCollisionObjectWrapper* meshWrap,
                    const btCollisionObjectWrapper* otherWrap, int partId, int index,
                    bool meshIsA) {
    // Bullet's edge utility expects the mesh on side B.
    if (meshIsA) {
        SwapSides(cp);
    }
    if (!LiftFromBelow(cp, meshWrap, otherWrap)) {
        btAdjustInternalEdgeContacts(cp, meshWrap, otherWrap, partId, index);
        FlattenSeamContact(cp, meshWrap, partId, index);
    }
    if (meshIsA) {
        SwapSides(cp);
    }
}

bool OnContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int partId0,
                    int index0, const btCollisionObjectWrapper* w1, int partId1, int index1) {
    if (IsMeshTriangle(w1)) {
        FixMeshContact(cp, w1, w0, partId1, index1, false);
    } else if (IsMeshTriangle(w0)) {
        FixMeshContact(cp, w0, w1, partId0, index0, true);
    }
    return true;
}

}  // namespace

void InstallContactFixup() {
    gContactAddedCallback = &OnContactAdded;
}

}  // namespace engine::physics_detail
