// Collider components: a shape on a game object that becomes a physics body while the
// component is active. Without a Rigidbody on the object the body is static and only moves
// when SyncPose is called; with one it is that Rigidbody's body.
#pragma once

#include "engine/physics/PhysicsTypes.h"
#include "engine/scene/Component.h"

#include <span>
#include <vector>

namespace engine {

class PhysicsSystem;
class Rigidbody;

class Collider : public Component {
public:
    bool IsTrigger() const { return _isTrigger; }
    void SetIsTrigger(bool trigger);
    // Offset of the shape from the object's origin, in the object's frame.
    glm::vec3 Center() const { return _center; }
    void SetCenter(glm::vec3 center);

    // The body while the collider is active in a scene with physics; null otherwise.
    BodyId Body() const;
    // True when the collider currently takes part in collisions.
    bool HasBody() const;
    // The Rigidbody whose body this is, or nullptr.
    Rigidbody* AttachedRigidbody() const;
    // A static collider does not follow its object every tick (there are thousands of ground
    // blocks); after moving one, call this.
    void SyncPose();

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

protected:
    virtual ShapeDesc Shape() const = 0;
    // The shape's size changed: update the body in place.
    void ShapeChanged();
    // Called right after the body is made (meshes upload their triangles here).
    virtual void BodyCreated() {}

private:
    friend class PhysicsSystem;
    friend class Rigidbody;
    void Recreate();

    bool _isTrigger = false;
    glm::vec3 _center{0.0f};
    BodyId _body;
    uint64_t _serial = 0;             // the system that made _body
    bool _moving = false;             // follows or drives its object every tick
    bool _restingBeforeStep = false;  // its body slept into the current step
    bool _drivenByRigidbody = false;
    glm::vec3 _syncedPosition{0.0f};
    glm::quat _syncedRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 _syncedScale{1.0f};
    // Where a moving body is drawn from between this step and the next (see PhysicsSystem).
    glm::vec3 _drawFromPosition{0.0f};
    glm::quat _drawFromRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::quat _stepEndRotation{1.0f, 0.0f, 0.0f, 0.0f};  // as the last step left it
};

class BoxCollider : public Collider {
public:
    glm::vec3 Size() const { return _size; }
    void SetSize(glm::vec3 size);

protected:
    ShapeDesc Shape() const override;

private:
    glm::vec3 _size{1.0f};
};

class SphereCollider : public Collider {
public:
    float Radius() const { return _radius; }
    void SetRadius(float radius);

protected:
    ShapeDesc Shape() const override;

private:
    float _radius = 0.5f;
};

// Stands along the object's y axis; Height includes both caps.
class CapsuleCollider : public Collider {
public:
    float Radius() const { return _radius; }
    float Height() const { return _height; }
    void SetRadius(float radius);
    void SetHeight(float height);

protected:
    ShapeDesc Shape() const override;

private:
    float _radius = 0.5f;
    float _height = 2.0f;
};

// A static triangle mesh in the object's frame. Always static, whatever else is on the object.
class MeshCollider : public Collider {
public:
    // Replaces the triangles (kept, so a re-enabled collider has them). With no triangles the
    // collider takes no part in collisions. False for bad indices; the old mesh stays.
    bool SetMesh(std::span<const glm::vec3> vertices, std::span<const uint32_t> indices);
    size_t TriangleCount() const { return _indices.size() / 3; }

protected:
    ShapeDesc Shape() const override { return ShapeDesc::Mesh(); }
    void BodyCreated() override;

private:
    std::vector<glm::vec3> _vertices;
    std::vector<uint32_t> _indices;
};

}  // namespace engine
