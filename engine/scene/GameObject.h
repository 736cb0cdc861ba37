// A named node of the scene: layer, active flag, transform and the components it owns.
// Created and destroyed only through the engine, which hands out ids with generations.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/CollisionInfo.h"
#include "engine/core/Handle.h"
#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

namespace engine {

enum class CollisionKind {
    CollisionEnter,
    CollisionStay,
    CollisionExit,
    TriggerEnter,
    TriggerStay,
    TriggerExit
};

class GameObject {
public:
    // Creates a root object (or a child of `parent`) in the current engine.
    static GameObject* Create(std::string name, GameObject* parent = nullptr);

    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    GameObjectId Id() const { return _id; }
    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    int Layer() const { return _layer; }
    void SetLayer(int layer) { _layer = layer; }

    bool ActiveSelf() const { return _activeSelf; }
    bool ActiveInHierarchy() const;
    // Changes the own flag; components whose effective state changes get OnEnable/OnDisable.
    void SetActive(bool active);
    bool IsDestroying() const { return _destroying; }
    bool KeptAcrossLoads() const;

    Transform& GetTransform() { return _transform; }
    const Transform& GetTransform() const { return _transform; }

    // Constructs T in place; Awake runs at once, OnEnable too when the object is active.
    template <typename T, typename... A>
    T* AddComponent(A&&... args) {
        static_assert(std::is_base_of_v<Component, T>, "T must derive from engine::Component");
        auto owned = std::make_unique<T>(std::forward<A>(args)...);
        T* raw = owned.get();
        Attach(std::move(owned));
        return raw;
    }

    template <typename T>
    T* GetComponent() const {
        for (const auto& c : _components) {
            if (auto* t = dynamic_cast<T*>(c.get())) {
                return t;
            }
        }
        return nullptr;
    }

    template <typename T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : _components) {
            if (auto* t = dynamic_cast<T*>(c.get())) {
                out.push_back(t);
            }
        }
        return out;
    }

    // This object first, then its descendants depth-first; inactive ones only when asked.
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !ActiveInHierarchy()) {
            return nullptr;
        }
        if (T* t = GetComponent<T>()) {
            return t;
        }
        for (Transform* child : _transform.Children()) {
            if (T* t = child->GetGameObject().GetComponentInChildren<T>(includeInactive)) {
                return t;
            }
        }
        return nullptr;
    }

    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren(out, includeInactive);
        return out;
    }

    template <typename T>
    T* GetComponentInParent() const {
        for (const Transform* t = &_transform; t != nullptr; t = t->Parent()) {
            if (T* c = t->GetGameObject().template GetComponent<T>()) {
                return c;
            }
        }
        return nullptr;
    }

    std::size_t ComponentCount() const { return _components.size(); }
    Component* ComponentAt(std::size_t index) const {
        return index < _components.size() ? _components[index].get() : nullptr;
    }

    // Delivers a physics callback to every active, enabled component of this object.
    void SendCollision(CollisionKind kind, const CollisionInfo& info);
    // False when no live component here has a use for this kind of callback (stay callbacks
    // that are not overridden); the physics then skips building the delivery.
    bool WantsCollision(CollisionKind kind) const;

private:
    // The component flag that marks this kind of callback unused (0: always delivered).
    static unsigned char UnusedBitOf(CollisionKind kind);
    friend class Engine;
    friend class Transform;
    explicit GameObject(std::string name);

    void Attach(std::unique_ptr<Component> component);
    void PropagateActive(bool wasActive);

    template <typename T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !ActiveInHierarchy()) {
            return;
        }
        for (const auto& c : _components) {
            if (auto* t = dynamic_cast<T*>(c.get())) {
                out.push_back(t);
            }
        }
        for (Transform* child : _transform.Children()) {
            child->GetGameObject().CollectInChildren(out, includeInactive);
        }
    }

    std::string _name;
    int _layer = 0;
    bool _activeSelf = true;
    bool _destroying = false;
    bool _keepAcrossLoads = false;
    bool _destroyCallbacksDone = false;
    GameObjectId _id{};
    Transform _transform;
    std::vector<std::unique_ptr<Component>> _components;
};

}  // namespace engine
