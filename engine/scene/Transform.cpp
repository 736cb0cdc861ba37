// Transform maths: local TRS composed up the parent chain.
#include "engine/scene/Transform.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include <algorithm>

#include "engine/scene/GameObject.h"

namespace engine {

// Computes poses on demand: only local position, rotation and scale are stored, and each world
// value is composed by recursing up the parent chain, so a read costs as much as the tree is deep.
// World setters run the other way, converting the value into the parent's space before storing it.
// Tree edits must change _parent and the parent's _children together, which DetachFromParent and
// SetParent do.
glm::mat4 Transform::LocalMatrix() const {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), _localPosition);
    m *= glm::mat4_cast(_localRotation);
    // Scale applies to a point first, then rotation, then translation: with scale 2, no rotation
    // and position (5,0,0), the point (1,0,0) lands at (7,0,0).
    return glm::scale(m, _localScale);
}

glm::mat4 Transform::LocalToWorldMatrix() const {
    return _parent != nullptr ? _parent->LocalToWorldMatrix() * LocalMatrix() : LocalMatrix();
}

glm::vec3 Transform::Position() const {
    if (_parent == nullptr) {
        return _localPosition;
    }
    // The object's own rotation and scale don't move its origin, so the parent's matrix is enough.
    return glm::vec3(_parent->LocalToWorldMatrix() * glm::vec4(_localPosition, 1.0f));
}

glm::quat Transform::Rotation() const {
    return _parent != nullptr ? glm::normalize(_parent->Rotation() * _localRotation)
                              : _localRotation;
}

glm::vec3 Transform::LossyScale() const {
    return _parent != nullptr ? _parent->LossyScale() * _localScale : _localScale;
}

void Transform::SetPosition(const glm::vec3& worldPosition) {
    if (_parent == nullptr) {
        _localPosition = worldPosition;
        return;
    }
    // The inverse exists only while no scale up the parent chain is zero.
    _localPosition =
        glm::vec3(glm::inverse(_parent->LocalToWorldMatrix()) * glm::vec4(worldPosition, 1.0f));
}

void Transform::SetRotation(const glm::quat& worldRotation) {
    const glm::quat r = glm::normalize(worldRotation);
    // World is parent times local, so local is the parent's inverse times world; quaternion
    // products don't commute, so the order matters.
    _localRotation = _parent != nullptr ? glm::normalize(glm::inverse(_parent->Rotation()) * r) : r;
}

glm::vec3 Transform::EulerAngles() const {
    // Angles are derived from the quaternion, so they may differ from those that were set while
    // describing the same rotation.
    return glm::degrees(glm::eulerAngles(Rotation()));
}

void Transform::SetEulerAngles(const glm::vec3& degrees) {
    SetRotation(glm::quat(glm::radians(degrees)));
}

void Transform::SetLocalEulerAngles(const glm::vec3& degrees) {
    _localRotation = glm::quat(glm::radians(degrees));
}

glm::vec3 Transform::Forward() const {
    return Rotation() * glm::vec3(0.0f, 0.0f, 1.0f);
}
glm::vec3 Transform::Right() const {
    return Rotation() * glm::vec3(1.0f, 0.0f, 0.0f);
}
glm::vec3 Transform::Up() const {
    return Rotation() * glm::vec3(0.0f, 1.0f, 0.0f);
}

glm::vec3 Transform::TransformPoint(const glm::vec3& local) const {
    return glm::vec3(LocalToWorldMatrix() * glm::vec4(local, 1.0f));
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& world) const {
    return glm::vec3(glm::inverse(LocalToWorldMatrix()) * glm::vec4(world, 1.0f));
}

// The walk starts at this transform, so it counts as its own child; SetParent relies on that to
// refuse parenting to itself.
bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t != nullptr; t = t->_parent) {
        if (t == ancestor) {
            return true;
        }
    }
    return false;
}

Transform* Transform::Root() {
    Transform* t = this;
    while (t->_parent != nullptr) {
        t = t->_parent;
    }
    return t;
}

Transform* Transform::Find(std::string_view name) const {
    for (Transform* child : _children) {
        if (child->GetGameObject().Name() == name) {
            return child;
        }
    }
    return nullptr;
}

void Transform::DetachFromParent() {
    if (_parent == nullptr) {
        return;
    }
    auto& siblings = _parent->_children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    _parent = nullptr;
}

std::size_t Transform::SiblingIndex() const {
    if (_parent == nullptr) {
        return 0;
    }
    const auto& siblings = _parent->_children;
    return static_cast<std::size_t>(std::find(siblings.begin(), siblings.end(), this) -
                                    siblings.begin());
}

void Transform::SetSiblingIndex(std::size_t index) {
    if (_parent == nullptr) {
        return;
    }
    auto& siblings = _parent->_children;
    // The index counts places after removal: in [A, B, C], moving A to 1 leaves [B, C] and then
    // gives [B, A, C].
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    index = std::min(index, siblings.size());
    siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(index), this);
}

void Transform::SetAsLastSibling() {
    // The size still counts this transform, so it is one past the end after removal and gets
    // clamped.
    SetSiblingIndex(_parent != nullptr ? _parent->_children.size() : 0);
}

bool Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == _parent) {
        return true;
    }
    if (parent != nullptr && parent->IsChildOf(this)) {
        return false;  // would make a cycle
    }
    // The world pose must be read before the links change, because it is composed through the old
    // parent.
    const glm::vec3 worldPos = Position();
    const glm::quat worldRot = Rotation();
    const glm::vec3 worldScale = LossyScale();
    const bool wasActive = _owner->ActiveInHierarchy();
    DetachFromParent();
    if (parent != nullptr) {
        _parent = parent;
        parent->_children.push_back(this);
    }
    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        const glm::vec3 parentScale = _parent != nullptr ? _parent->LossyScale() : glm::vec3(1.0f);
        for (int i = 0; i < 3; ++i) {
            // World scale 2 under a parent scale of 4 gives local 0.5; a zero parent axis takes
            // the world scale, avoiding a division by zero.
            _localScale[i] =
                parentScale[i] != 0.0f ? worldScale[i] / parentScale[i] : worldScale[i];
        }
    }
    _owner->PropagateActive(wasActive);
    return true;
}

}  // namespace engine
