// Component: enabled flag and its OnEnable/OnDisable consequences.
#include "engine/scene/Component.h"

#include "engine/core/Engine.h"
#include "engine/scene/GameObject.h"

namespace engine {

// Derives a component's effective state from its own flags and those of its owner, and tells the
// engine when the enabled flag changes.
Transform& Component::GetTransform() const {
    return _owner->GetTransform();
}

bool Component::IsActiveAndEnabled() const {
    return _enabled && _owner != nullptr && _owner->ActiveInHierarchy();
}

bool Component::IsDestroying() const {
    return _destroying || (_owner != nullptr && _owner->IsDestroying());
}

void Component::SetEnabled(bool enabled) {
    if (_enabled == enabled) {
        return;
    }
    _enabled = enabled;
    Engine* engine = Engine::Current();
    if (engine == nullptr || _owner == nullptr) {
        return;
    }
    // The new flag is already stored, so disabling takes the second branch, and so does enabling a
    // component whose object is inactive in the tree.
    if (IsActiveAndEnabled()) {
        engine->ActivateComponent(this);
    } else {
        engine->DeactivateComponent(this);
    }
}

ComponentId ComponentIdOf(const Component* component) {
    return component != nullptr ? component->Id() : ComponentId{};
}

}  // namespace engine
