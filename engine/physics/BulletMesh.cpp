// Rebuildable static triangle mesh and the contact fix-up against triangle edges.
#include "engine/physics/BulletMesh.h"

#include "engine/core/Log.h"
#include "engine/physics/BoxOverlap.h"

#include <BulletCollision/BroadphaseCollision/btQuantizedBvh.h>
#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace engine::physics_detail {

namespace {

// Contacts this close to a triangle edge count as edge contacts.
constexpr float kEdgeDistance = 0.05f;
// A face whose normal is this close to vertical is ground that bodies walk on.
constexpr float kFlatFaceCos = 0.99f;

bool Finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

// The point of triangle abc nearest to p (regions of the triangle's Voronoi diagram).
btVector3 ClosestOnTriangle(const btVector3& p, const btVector3& a, const btVector3& b,
                            const btVector3& c) {
    const btVector3 ab = b - a, ac = c - a, ap = p - a;
    const btScalar d1 = ab.dot(ap), d2 = ac.dot(ap);
    if (d1 <= 0 && d2 <= 0) {
        return a;
    }
    const btVector3 bp = p - b;
    const btScalar d3 = ab.dot(bp), d4 = ac.dot(bp);
    if (d3 >= 0 && d4 <= d3) {
        return b;
    }
    const btScalar vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) {
        return a + ab * (d1 / (d1 - d3));
    }
    const btVector3 cp = p - c;
    const btScalar d5 = ab.dot(cp), d6 = ac.dot(cp);
    if (d6 >= 0 && d5 <= d6) {
        return c;
    }
    const btScalar vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) {
        return a + ac * (d2 / (d2 - d6));
    }
    const btScalar va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) {
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    }
    const btScalar denom = 1 / (va + vb + vc);
    return a + ab * (vb * denom) + ac * (vc * denom);
}

// Block meshes hold a few dozen to a few hundred triangles and are rebuilt far more often
// than they are queried: building Bullet's tree costs more than visiting every triangle's box
// on each query. So the shape keeps no tree; queries walk the precomputed triangle boxes.
// It keeps Bullet's mesh shape type, so the convex-versus-mesh algorithm and the contact
// callback treat it as any triangle mesh; ray casts, which Bullet would send through the
// absent tree, are answered by PhysicsWorld through processAllTriangles instead.
class RebuildableMesh::TreeShape : public btBvhTriangleMeshShape {
public:
    TreeShape(btStridingMeshInterface* mesh) : btBvhTriangleMeshShape(mesh, false, false) {}

    // Makes room for up to `triangles`; Add fills it in order and Finish trims to those added.
    // The buffers keep their capacity, so a rebuild writes in place without growing them.
    void Begin(size_t triangles) {
        _corners.resize(3 * triangles);
        _boxes.resize(2 * triangles);
        _count = 0;
    }

    // Adds a triangle and returns its box.
    std::pair<btVector3, btVector3> Add(const btVector3& a, const btVector3& b,
                                        const btVector3& c) {
        btVector3* corner = &_corners[3 * _count];
        corner[0] = a;
        corner[1] = b;
        corner[2] = c;
        btVector3 lo = a, hi = a;
        lo.setMin(b);
        lo.setMin(c);
        hi.setMax(b);
        hi.setMax(c);
        _boxes[2 * _count] = lo;
        _boxes[2 * _count + 1] = hi;
        ++_count;
        return {lo, hi};
    }

    void Finish() {
        _corners.resize(3 * _count);
        _boxes.resize(2 * _count);
    }

    void SetBounds(const btVector3& lo, const btVector3& hi) {
        const btVector3 margin(getMargin(), getMargin(), getMargin());
        m_localAabbMin = lo - margin;
        m_localAabbMax = hi + margin;
    }

    void processAllTriangles(btTriangleCallback* callback, const btVector3& aabbMin,
                             const btVector3& aabbMax) const override {
        const size_t n = _count;
        btVector3 tri[3];
        for (size_t t = 0; t < n; ++t) {
            if (!BoxesOverlap(_boxes[2 * t], _boxes[2 * t + 1], aabbMin, aabbMax)) {
                continue;
            }
            tri[0] = _corners[3 * t];
            tri[1] = _corners[3 * t + 1];
            tri[2] = _corners[3 * t + 2];
            callback->processTriangle(tri, 0, static_cast<int>(t));
        }
    }

    bool HasSurfaceAt(const btVector3& p, btScalar tolerance) const {
        const btVector3 pad(tolerance, tolerance, tolerance);
        const btVector3 lo = p - pad, hi = p + pad;
        const size_t n = _count;
        for (size_t t = 0; t < n; ++t) {
            if (BoxesOverlap(_boxes[2 * t], _boxes[2 * t + 1], lo, hi) &&
                (ClosestOnTriangle(p, _corners[3 * t], _corners[3 * t + 1], _corners[3 * t + 2]) -
                 p)
                        .length2() <= tolerance * tolerance) {
                return true;
            }
        }
        return false;
    }

private:
    std::vector<btVector3> _corners;  // three per triangle
    std::vector<btVector3> _boxes;    // min, max per triangle
    size_t _count = 0;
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
    if (!_shape) {
        _shape = std::make_unique<TreeShape>(&_array);
    }
    _shape->Begin(indices.size() / 3);
    int dropped = 0;
    int kept = 0;
    double groundArea2 = 0;
    btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT);
    btVector3 hi = -lo;
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        const glm::vec3& a = vertices[indices[t]];
        const glm::vec3& b = vertices[indices[t + 1]];
        const glm::vec3& c = vertices[indices[t + 2]];
        const glm::vec3 n = glm::cross(b - a, c - a);
        // Zero-area triangles give undefined normals and non-finite ones poison the queries.
        if (!Finite(a) || !Finite(b) || !Finite(c) || !(glm::dot(n, n) > 1e-14f)) {
            ++dropped;
            continue;
        }
        groundArea2 += std::fabs(n.y);
        const auto [boxLo, boxHi] = _shape->Add(btVector3(a.x, a.y, a.z), btVector3(b.x, b.y, b.z),
                                                btVector3(c.x, c.y, c.z));
        lo.setMin(boxLo);
        hi.setMax(boxHi);
        ++kept;
    }
    _shape->Finish();
    if (dropped > 0) {
        Log().debug("physics: dropped {} degenerate triangle(s) of a mesh collider", dropped);
    }
    _triangleCount = kept;
    _groundArea = static_cast<float>(groundArea2 / 2);
    if (_triangleCount == 0) {
        _hasBounds = false;
        return 0;
    }
    // The box only grows while the mesh has triangles: carved ground keeps the box it had,
    // so its broadphase entry stays put instead of being re-filed on every carve and refill.
    if (_hasBounds) {
        lo.setMin(_boundsLo);
        hi.setMax(_boundsHi);
    }
    _boundsLo = lo;
    _boundsHi = hi;
    _hasBounds = true;
    // The local box must cover the new triangles: with a stale box the broadphase misses
    // bodies over them and they fall through.
    _shape->SetBounds(lo, hi);
    return _triangleCount;
}

bool RebuildableMesh::HasSurfaceAt(const btVector3& point, btScalar tolerance) const {
    return _triangleCount > 0 && _shape && _shape->HasSurfaceAt(point, tolerance);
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

// Triangle edges know nothing of their neighbours (in the same mesh or the next block's), so
// where flat ground meets flat ground Bullet sees a drop-off and tilts the edge contact's
// normal back against the motion (a bump). Meshes here put walls on every real drop, so a
// body on a flat face's edge is on continuing ground: the contact gets the face's normal.
// At a hole's rim the wall below the edge still pushes sideways, as a rim should. `faceN` is
// the flat face's unit normal, turned up.
void FlattenSeamContact(btManifoldPoint& cp, const btCollisionObjectWrapper* meshWrap,
                        const btVector3& faceN) {
    const auto* tri = static_cast<const btTriangleShape*>(meshWrap->getCollisionShape());
    const btVector3& v0 = tri->m_vertices1[0];
    const btVector3& v1 = tri->m_vertices1[1];
    const btVector3& v2 = tri->m_vertices1[2];
    const btTransform& tr = meshWrap->getWorldTransform();
    const btVector3 localNormal = tr.getBasis().transpose() * cp.m_normalWorldOnB;
    // Only for bodies resting on the face from above, and only when the normal is off.
    if (localNormal.dot(faceN) <= 0 || localNormal.dot(faceN) > 0.9999f) {
        return;
    }
    const btVector3& p = cp.m_localPointB;
    const bool atSeam = SegmentDistance(p, v0, v1) < kEdgeDistance ||
                        SegmentDistance(p, v1, v2) < kEdgeDistance ||
                        SegmentDistance(p, v2, v0) < kEdgeDistance;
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
// behind; it belongs on top. Returns true when the contact was turned into that lift. `faceN`
// is the flat face's unit normal, turned up.
bool LiftFromBelow(btManifoldPoint& cp, const btCollisionObjectWrapper* meshWrap,
                   const btCollisionObjectWrapper* otherWrap, const btVector3& faceN) {
    if (!otherWrap->getCollisionShape()->isConvex()) {
        return false;
    }
    const auto* tri = static_cast<const btTriangleShape*>(meshWrap->getCollisionShape());
    const btVector3& v0 = tri->m_vertices1[0];
    const btTransform& tr = meshWrap->getWorldTransform();
    const btVector3 worldN = tr.getBasis() * faceN;
    // Only a body that Bullet pushes clearly down is under the face. One beside the face's
    // edge (in the next hole, leaning on the wall) is pushed sideways and keeps that.
    if (cp.m_normalWorldOnB.dot(worldN) > -0.5f) {
        return false;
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

// A body resting on ground that ends at a wall (a hole's rim, the slab's edge) also touches
// the wall's top edge; Bullet pushes it up off that edge, a bump at every rim it passes over.
// From above, the rim is ground: the contact gets the ground's upward normal. For steep faces.
void FlattenRimContact(btManifoldPoint& cp, const btCollisionObjectWrapper* meshWrap) {
    const auto* tri = static_cast<const btTriangleShape*>(meshWrap->getCollisionShape());
    const btVector3* v = tri->m_vertices1;
    const btScalar top = std::max({v[0].y(), v[1].y(), v[2].y()});
    const btTransform& tr = meshWrap->getWorldTransform();
    const btVector3 up = tr.getBasis() * btVector3(0, 1, 0);
    const btVector3 localA = tr.invXform(cp.m_positionWorldOnA);
    // Only for contacts at the wall's top whose body sits on it: pressed mostly upward already,
    // not a body in the hole leaning on the wall.
    if (top - cp.m_localPointB.y() > kEdgeDistance || localA.y() < top - kEdgeDistance ||
        cp.m_normalWorldOnB.dot(up) <= 0.5f) {
        return;
    }
    const btScalar depth = localA.y() - top;
    cp.m_normalWorldOnB = up;
    cp.m_distance1 = depth;
    cp.m_positionWorldOnB = cp.m_positionWorldOnA - up * depth;
    cp.m_localPointB = tr.invXform(cp.m_positionWorldOnB);
}

void FixMeshContact(btManifoldPoint& cp, const btCollisionObjectWrapper* meshWrap,
                    const btCollisionObjectWrapper* otherWrap, bool meshIsA) {
    // Bullet's edge utility expects the mesh on side B.
    if (meshIsA) {
        SwapSides(cp);
    }
    // Flat faces are ground, which lifts a body caught under it or flattens a seam's bump;
    // steep ones are walls, whose top edge is a rim.
    const auto* tri = static_cast<const btTriangleShape*>(meshWrap->getCollisionShape());
    const btVector3* v = tri->m_vertices1;
    btVector3 faceN = (v[1] - v[0]).cross(v[2] - v[0]);
    if (faceN.length2() > 0) {
        faceN.normalize();
        if (btFabs(faceN.y()) >= kFlatFaceCos) {
            const btVector3 up = faceN.y() < 0 ? -faceN : faceN;
            if (!LiftFromBelow(cp, meshWrap, otherWrap, up)) {
                FlattenSeamContact(cp, meshWrap, up);
            }
        } else {
            FlattenRimContact(cp, meshWrap);
        }
    }
    if (meshIsA) {
        SwapSides(cp);
    }
}

bool OnContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                    const btCollisionObjectWrapper* w1, int, int) {
    if (IsMeshTriangle(w1)) {
        FixMeshContact(cp, w1, w0, false);
    } else if (IsMeshTriangle(w0)) {
        FixMeshContact(cp, w0, w1, true);
    }
    return true;
}

}  // namespace

void InstallContactFixup() {
    gContactAddedCallback = &OnContactAdded;
}

}  // namespace engine::physics_detail
