// Static triangle-mesh collision shape that can be rebuilt cheaply many times, plus the contact
// fix-up that keeps bodies from catching on triangle edges, inside one mesh and across the
// seams between separate mesh bodies. Internal to engine/physics (includes Bullet).
#pragma once

#include <BulletCollision/CollisionShapes/btTriangleInfoMap.h>
#include <btBulletCollisionCommon.h>
#include <glm/glm.hpp>

#include <memory>
#include <span>
#include <vector>

namespace engine::physics_detail {

class RebuildableMesh {
public:
    RebuildableMesh();
    ~RebuildableMesh();
    RebuildableMesh(const RebuildableMesh&) = delete;
    RebuildableMesh& operator=(const RebuildableMesh&) = delete;

    // Copies the triangles into the reused buffers, drops degenerate or non-finite triangles and
    // rebuilds the tree. Returns the number of triangles kept; with 0 the shape must not be used
    // (Bullet cannot build a tree over no triangles). Indices must already be checked.
    int Rebuild(std::span<const glm::vec3> vertices, std::span<const uint32_t> indices);

    int TriangleCount() const { return _triangleCount; }
    // Area of the kept triangles seen from above (walls add nothing): ground that grows may
    // have grown around bodies resting nearby.
    float GroundArea() const { return _groundArea; }
    // True when some kept triangle passes within `tolerance` of the point (mesh-local), i.e. a
    // contact cached there still has ground under it after a rebuild.
    bool HasSurfaceAt(const btVector3& point, btScalar tolerance) const;
    // Valid only after a Rebuild that kept triangles.
    btBvhTriangleMeshShape* Shape();

private:
    class TreeShape;

    // The shape answers every query from its own triangle list; Bullet's mesh interface is
    // only there because the shape type needs one, and stays empty.
    btTriangleIndexVertexArray _array;
    std::unique_ptr<TreeShape> _shape;
    int _triangleCount = 0;
    float _groundArea = 0.0f;
    btVector3 _boundsLo{0, 0, 0}, _boundsHi{0, 0, 0};
    bool _hasBounds = false;
};

// The point of triangle abc nearest to p.
btVector3 ClosestOnTriangle(const btVector3& p, const btVector3& a, const btVector3& b,
                            const btVector3& c);

// Installs the global contact-added callback once. Mesh bodies opt in with
// CF_CUSTOM_MATERIAL_CALLBACK.
void InstallContactFixup();

}  // namespace engine::physics_detail
