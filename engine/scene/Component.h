// Base of every behaviour attached to a game object. The engine calls the lifecycle and
// physics virtuals; a component never outlives its object.
#pragma once

#include "engine/core/CollisionInfo.h"
#include "engine/core/Handle.h"

namespace engine {

class GameObject;
class Transform;

class Component {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    ComponentId Id() const { return _id; }
    GameObject& GetGameObject() const { return *_owner; }
    Transform& GetTransform() const;

    bool Enabled() const { return _enabled; }
    // Enabling/disabling calls OnEnable/OnDisable when the object is active in the tree.
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;
    // Marked for the end-of-frame sweep (itself or its object).
    bool IsDestroying() const;

    // Lifecycle, in the order the engine calls them: Awake when added, OnEnable when it
    // becomes active and enabled, Start before its first FixedUpdate/Update, then the
    // per-frame calls; OnDisable and OnDestroy when the sweep removes it.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // The base versions only note that this type has no use for the phase, so the engine
    // stops calling it there; an override must not call them.
    virtual void FixedUpdate() { _unusedPhases |= kFixedUpdatePhase; }
    virtual void Update() { _unusedPhases |= kUpdatePhase; }
    virtual void LateUpdate() { _unusedPhases |= kLateUpdatePhase; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    virtual void OnCollisionEnter(const CollisionInfo& /*info*/) {}
    // Stay callbacks come every step for every touching pair; the base versions note that the
    // type has no use for them, so they are not delivered to it again.
    virtual void OnCollisionStay(const CollisionInfo& /*info*/) {
        _unusedPhases |= kCollisionStayCallback;
    }
    virtual void OnCollisionExit(const CollisionInfo& /*info*/) {}
    virtual void OnTriggerEnter(const CollisionInfo& /*info*/) {}
    virtual void OnTriggerStay(const CollisionInfo& /*info*/) {
        _unusedPhases |= kTriggerStayCallback;
    }
    virtual void OnTriggerExit(const CollisionInfo& /*info*/) {}

    // Application notifications raised by the program (window focus, minimise, quit).
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationFocus(bool /*focused*/) {}
    virtual void OnApplicationQuit() {}

private:
    friend class Engine;
    friend class GameObject;

    static constexpr unsigned char kFixedUpdatePhase = 1;
    static constexpr unsigned char kUpdatePhase = 2;
    static constexpr unsigned char kLateUpdatePhase = 4;
    static constexpr unsigned char kCollisionStayCallback = 8;
    static constexpr unsigned char kTriggerStayCallback = 16;

    GameObject* _owner = nullptr;
    ComponentId _id{};
    bool _enabled = true;
    bool _started = false;
    bool _enableCalled = false;  // OnEnable ran without a matching OnDisable
    bool _destroying = false;
    unsigned char _unusedPhases = 0;  // per-frame phases and stay callbacks it does not override
};

}  // namespace engine
