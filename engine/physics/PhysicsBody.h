// One body of the physics world as the world keeps it (its description, its Bullet objects,
// its pending moves and ground bookkeeping), and the conversions between glm and Bullet.
// Internal to engine/physics (includes Bullet).
#pragma once

#include "engine/physics/BulletMesh.h"
#include "engine/physics/PhysicsTypes.h"

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <memory>

namespace engine::physics_detail {

inline btVector3 ToBt(glm::vec3 v) {
    return {v.x, v.y, v.z};
}
inline glm::vec3 ToGlm(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion ToBt(glm::quat q) {
    return {q.x, q.y, q.z, q.w};
}
inline glm::quat ToGlm(const btQuaternion& q) {
    return {q.w(), q.x(), q.y(), q.z()};
}

inline bool Finite(glm::vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

struct Body {
    uint32_t Index = 0;
    uint64_t User = 0;
    ShapeDesc Shape;
    glm::vec3 Scale{1.0f};
    float Mass = 0.0f;
    bool Kinematic = false;
    bool UseGravity = true;
    bool Trigger = false;
    uint8_t Constraints = ConstraintNone;
    bool InWorld = false;
    bool HasMoveTarget = false;
    bool HasRotateTarget = false;
    bool MovePending = false;    // listed in PendingMoves
    bool GroundChanged = false;  // mesh replaced since the last step; listed in ChangedMeshes
    bool GroundGrew = false;     // ... and it reaches further or covers more than before
    // During ForgetOldGround: the grown mesh this sleeping body still rests on (slot index).
    uint32_t RestsOn = 0;
    btVector3 MoveTarget{0, 0, 0};
    btQuaternion RotateTarget{0, 0, 0, 1};
    std::unique_ptr<btCollisionShape> Primitive;
    std::unique_ptr<RebuildableMesh> Mesh;
    std::unique_ptr<btRigidBody> Rigid;

    bool IsMesh() const { return Shape.Type == ShapeType::Mesh; }
    bool IsDynamic() const { return !IsMesh() && Mass > 0.0f && !Kinematic; }
    bool IsStatic() const { return !IsDynamic() && !Kinematic; }
    btCollisionShape* CollisionShape() const {
        if (IsMesh()) {
            return Mesh->TriangleCount() > 0 ? Mesh->Shape() : nullptr;
        }
        return Primitive.get();
    }
    // A primitive's offset from the body origin (scaled with the body). The Bullet body sits at
    // the shape's centre instead of wrapping the shape in a compound, which would cost a compound
    // pass on every contact.
    btVector3 Offset() const {
        if (IsMesh() || !Finite(Shape.Center)) {
            return {0, 0, 0};
        }
        return ToBt(Shape.Center * Scale);
    }
    // Where the caller's origin is, given the Bullet transform.
    glm::vec3 OriginOf(const btTransform& t) const {
        // The basis turns the offset directly; no quaternion needs deriving from it.
        return ToGlm(t.getOrigin() - t.getBasis() * Offset());
    }
    // The Bullet transform that puts the caller's origin at `origin`.
    btTransform Placed(const btVector3& origin, const btQuaternion& rotation) const {
        return btTransform(rotation, origin + quatRotate(rotation, Offset()));
    }
    glm::vec3 Origin() const { return OriginOf(Rigid->getWorldTransform()); }
};

}  // namespace engine::physics_detail
