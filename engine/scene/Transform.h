// Position, rotation and scale of a game object relative to its parent, and the parent/
// child tree. y is up; the ground is the x-z plane.
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <cstddef>
#include <string_view>
#include <vector>

namespace engine {

class GameObject;

class Transform {
public:
    explicit Transform(GameObject& owner) : _owner(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& GetGameObject() const { return *_owner; }

    const glm::vec3& LocalPosition() const { return _localPosition; }
    const glm::quat& LocalRotation() const { return _localRotation; }
    const glm::vec3& LocalScale() const { return _localScale; }
    void SetLocalPosition(const glm::vec3& p) { _localPosition = p; }
    void SetLocalRotation(const glm::quat& r) { _localRotation = glm::normalize(r); }
    void SetLocalScale(const glm::vec3& s) { _localScale = s; }

    glm::vec3 Position() const;
    glm::quat Rotation() const;
    // Product of all scales up the tree (exact only without rotated non-uniform parents).
    glm::vec3 LossyScale() const;
    void SetPosition(const glm::vec3& worldPosition);
    void SetRotation(const glm::quat& worldRotation);
    // Euler angles in degrees, as authored content writes rotations.
    glm::vec3 EulerAngles() const;
    void SetEulerAngles(const glm::vec3& degrees);
    void SetLocalEulerAngles(const glm::vec3& degrees);

    glm::vec3 Forward() const;  // +z of the object in world space
    glm::vec3 Right() const;    // +x
    glm::vec3 Up() const;       // +y
    void Translate(const glm::vec3& worldDelta) { SetPosition(Position() + worldDelta); }

    glm::mat4 LocalMatrix() const;
    glm::mat4 LocalToWorldMatrix() const;
    glm::vec3 TransformPoint(const glm::vec3& local) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& world) const;

    Transform* Parent() const { return _parent; }
    // Re-parents (nullptr = root). With `worldPositionStays` the world pose is kept and the
    // local values recomputed; otherwise the local values are kept. Refuses cycles.
    bool SetParent(Transform* parent, bool worldPositionStays = true);
    std::size_t ChildCount() const { return _children.size(); }
    Transform* GetChild(std::size_t index) const {
        return index < _children.size() ? _children[index] : nullptr;
    }
    const std::vector<Transform*>& Children() const { return _children; }
    // Place among the parent's children (0 for a root): interface children draw and lay out
    // in this order, later ones on top.
    std::size_t SiblingIndex() const;
    // Moves it among its siblings; an index past the end moves it to the end.
    void SetSiblingIndex(std::size_t index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    // Direct child by object name, or nullptr.
    Transform* Find(std::string_view name) const;
    bool IsChildOf(const Transform* ancestor) const;
    Transform* Root();

private:
    friend class Engine;
    void DetachFromParent();

    GameObject* _owner;
    Transform* _parent = nullptr;
    std::vector<Transform*> _children;
    glm::vec3 _localPosition{0.0f};
    glm::quat _localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 _localScale{1.0f};
};

}  // namespace engine
