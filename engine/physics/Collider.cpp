// Collider components: body life with the component, shape and trigger changes in place.
#include "engine/physics/Collider.h"

#include "engine/core/Log.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"

namespace engine {

// The stored id is checked on every call rather than cleared when a system goes away: there must
// be a current system, its serial must match the one that made the body, and its world must still
// know the id. Without the serial check, an id left over from an earlier system could match an
// unrelated body in the current one.
BodyId Collider::Body() const {
    PhysicsSystem* s = PhysicsSystem::Current();
    if (s == nullptr || s->Serial() != _serial || !s->World().IsValid(_body)) {
        return {};
    }
    return _body;
}

bool Collider::HasBody() const {
    const BodyId b = Body();
    // A non-null id means Body() has just found a current system, so Current() needs no second
    // null check here.
    return b && PhysicsSystem::Current()->World().HasCollider(b);
}

Rigidbody* Collider::AttachedRigidbody() const {
    if (!_drivenByRigidbody || !Body()) {
        return nullptr;
    }
    return GetGameObject().GetComponent<Rigidbody>();
}

void Collider::SetIsTrigger(bool trigger) {
    _isTrigger = trigger;
    // The flag is stored before this test, so a change made while there is no body is still
    // remembered.
    if (const BodyId b = Body()) {
        PhysicsSystem::Current()->World().SetTrigger(b, trigger);
    }
}

void Collider::SetCenter(glm::vec3 center) {
    _center = center;
    ShapeChanged();
}

void Collider::SyncPose() {
    const BodyId b = Body();
    if (!b) {
        return;
    }
    PhysicsWorld& w = PhysicsSystem::Current()->World();
    const Transform& t = GetTransform();
    // The pose pushed to the body is also kept in the _synced fields, so they record what the body
    // was last given.
    _syncedPosition = t.Position();
    _syncedRotation = t.Rotation();
    _syncedScale = t.LossyScale();
    w.SetPosition(b, _syncedPosition);
    w.SetRotation(b, _syncedRotation);
    w.SetScale(b, _syncedScale);
}

void Collider::OnEnable() {
    if (PhysicsSystem* s = PhysicsSystem::Current()) {
        s->Attach(*this);
    }
}

void Collider::OnDisable() {
    if (PhysicsSystem* s = PhysicsSystem::Current()) {
        s->Detach(*this);
    }
}

void Collider::OnDestroy() {
    OnDisable();
}

void Collider::ShapeChanged() {
    const BodyId b = Body();
    if (!b) {
        return;
    }
    ShapeDesc shape = Shape();
    if (shape.Type == ShapeType::Mesh) {
        return;
    }
    // The Shape() overrides describe only the size, so the offset is filled in here; otherwise a
    // resize would send a shape without the collider's centre.
    shape.Center = _center;
    PhysicsSystem::Current()->World().SetShape(b, shape);
}

void Collider::Recreate() {
    PhysicsSystem* s = PhysicsSystem::Current();
    if (s == nullptr || !IsActiveAndEnabled()) {
        return;
    }
    // Detach comes first so that the old body is given up before Attach makes its replacement.
    s->Detach(*this);
    s->Attach(*this);
}

void BoxCollider::SetSize(glm::vec3 size) {
    _size = size;
    ShapeChanged();
}

ShapeDesc BoxCollider::Shape() const {
    // The box is described by half extents: a size of (1, 2, 4) becomes (0.5, 1, 2).
    return ShapeDesc::Box(_size * 0.5f);
}

void SphereCollider::SetRadius(float radius) {
    _radius = radius;
    ShapeChanged();
}

ShapeDesc SphereCollider::Shape() const {
    return ShapeDesc::Sphere(_radius);
}

void CapsuleCollider::SetRadius(float radius) {
    _radius = radius;
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
    _height = height;
    ShapeChanged();
}

ShapeDesc CapsuleCollider::Shape() const {
    return ShapeDesc::Capsule(_radius, _height);
}

// Both checks finish before anything is stored, so a rejected call leaves the kept triangles and
// the body untouched. Seven indices fail because 7 % 3 is 1, and with 4 vertices the highest index
// accepted is 3. Empty spans pass and clear the mesh.
bool MeshCollider::SetMesh(std::span<const glm::vec3> vertices, std::span<const uint32_t> indices) {
    if (indices.size() % 3 != 0) {
        Log().warn("physics: mesh collider of '{}' got {} indices; mesh kept",
                   GetGameObject().Name(), indices.size());
        return false;
    }
    for (uint32_t i : indices) {
        if (i >= vertices.size()) {
            Log().warn("physics: mesh collider of '{}' got index {} of {} vertices; mesh kept",
                       GetGameObject().Name(), i, vertices.size());
            return false;
        }
    }
    _vertices.assign(vertices.begin(), vertices.end());
    _indices.assign(indices.begin(), indices.end());
    if (const BodyId b = Body()) {
        PhysicsSystem::Current()->World().SetMesh(b, _vertices, _indices);
    }
    return true;
}

// Sends the triangles kept by SetMesh to the new body, which covers meshes set while there was no
// body to receive them.
void MeshCollider::BodyCreated() {
    if (const BodyId b = Body()) {
        PhysicsSystem::Current()->World().SetMesh(b, _vertices, _indices);
    }
}

}  // namespace engine
