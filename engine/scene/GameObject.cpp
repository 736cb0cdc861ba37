// GameObject: activity in the tree, component attachment and physics callback delivery.
#include "engine/scene/GameObject.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

// Derives an object's effective activity from its ancestors, passes changes of it down the tree,
// and delivers physics callbacks to its components. SetActive records the old state, flips the
// flag and lets PropagateActive notify the engine for this object's components and then its
// children. Attach takes ownership of a component before registering it with the engine.
// WantsCollision and SendCollision share the unused bits that the base stay callbacks set on a
// component.
GameObject* GameObject::Create(std::string name, GameObject* parent) {
    return Engine::Get().CreateGameObject(std::move(name), parent);
}

GameObject::GameObject(std::string name) : _name(std::move(name)), _transform(*this) {}

GameObject::~GameObject() = default;

bool GameObject::ActiveInHierarchy() const {
    for (const Transform* t = &_transform; t != nullptr; t = t->Parent()) {
        if (!t->GetGameObject()._activeSelf) {
            return false;
        }
    }
    return true;
}

bool GameObject::KeptAcrossLoads() const {
    for (const Transform* t = &_transform; t != nullptr; t = t->Parent()) {
        // One flagged ancestor is enough to keep the whole subtree below it.
        if (t->GetGameObject()._keepAcrossLoads) {
            return true;
        }
    }
    return false;
}

void GameObject::SetActive(bool active) {
    if (_activeSelf == active) {
        return;
    }
    // Must be read before the flag changes, as PropagateActive compares it with the new state.
    const bool was = ActiveInHierarchy();
    _activeSelf = active;
    PropagateActive(was);
}

void GameObject::PropagateActive(bool wasActive) {
    // Under an inactive parent the own flag makes no effective difference, so nothing is notified.
    if (wasActive == ActiveInHierarchy()) {
        return;
    }
    Engine* engine = Engine::Current();
    if (engine == nullptr) {
        return;
    }
    // Index loops: a callback may add components or children while we walk.
    for (std::size_t i = 0; i < _components.size(); ++i) {
        Component* c = _components[i].get();
        if (c->IsActiveAndEnabled()) {
            engine->ActivateComponent(c);
        } else {
            engine->DeactivateComponent(c);
        }
    }
    for (std::size_t i = 0; i < _transform.Children().size(); ++i) {
        GameObject& child = _transform.Children()[i]->GetGameObject();
        // A child whose own flag is off was inactive before and stays so, which leaves its subtree
        // unchanged. For the others the earlier state equals this object's, so wasActive is passed
        // on as it is.
        if (child._activeSelf) {
            child.PropagateActive(wasActive);
        }
    }
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    Component* c = component.get();
    // The owner is set before registration, because GetTransform and IsActiveAndEnabled depend on
    // it.
    c->_owner = this;
    _components.push_back(std::move(component));
    Engine::Get().RegisterComponent(c);
}

unsigned char GameObject::UnusedBitOf(CollisionKind kind) {
    switch (kind) {
        case CollisionKind::CollisionStay:
            return Component::kCollisionStayCallback;
        case CollisionKind::TriggerStay:
            return Component::kTriggerStayCallback;
        default:
            return 0;
    }
}

// Stay callbacks are wanted until proven unused: a lone component without an override gets one
// OnCollisionStay, whose base version sets bit 8, and from then on the answer is false.
bool GameObject::WantsCollision(CollisionKind kind) const {
    const unsigned char bit = UnusedBitOf(kind);
    if (bit == 0) {
        return true;
    }
    for (const auto& c : _components) {
        if ((c->_unusedPhases & bit) == 0 && !c->IsDestroying()) {
            return true;
        }
    }
    return false;
}

void GameObject::SendCollision(CollisionKind kind, const CollisionInfo& info) {
    const unsigned char unusedBit = UnusedBitOf(kind);
    for (std::size_t i = 0; i < _components.size(); ++i) {
        Component* c = _components[i].get();
        // For enter and exit kinds the bit is 0, so this first test never skips a component.
        if ((c->_unusedPhases & unusedBit) != 0 || !c->IsActiveAndEnabled() || c->IsDestroying()) {
            continue;
        }
        // Caught per component, so one failing callback does not keep the later components from
        // theirs.
        try {
            switch (kind) {
                case CollisionKind::CollisionEnter:
                    c->OnCollisionEnter(info);
                    break;
                case CollisionKind::CollisionStay:
                    c->OnCollisionStay(info);
                    break;
                case CollisionKind::CollisionExit:
                    c->OnCollisionExit(info);
                    break;
                case CollisionKind::TriggerEnter:
                    c->OnTriggerEnter(info);
                    break;
                case CollisionKind::TriggerStay:
                    c->OnTriggerStay(info);
                    break;
                case CollisionKind::TriggerExit:
                    c->OnTriggerExit(info);
                    break;
            }
        } catch (const std::exception& ex) {
            Log().error("collision callback failed on '{}': {}", _name, ex.what());
        }
    }
}

}  // namespace engine
