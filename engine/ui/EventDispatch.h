// Delivery of one event to the components of an object, and the bubbling search for the
// nearest object (itself or an ancestor on the same canvas) that handles an event.
#pragma once

#include <exception>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"

namespace engine::ui {

// Calls `fn` on every active, enabled component of `object` implementing H, in component
// order. Stops when a handler destroyed or hid the object; a throwing handler is logged and
// the rest still run. False when nothing there implements H.
template <typename H, typename Fn>
bool Execute(GameObject* object, Fn&& fn) {
    if (object == nullptr || object->IsDestroying() || !object->ActiveInHierarchy()) {
        return false;
    }
    bool any = false;
    // Index loop: a handler may add components to the object.
    for (std::size_t i = 0; i < object->ComponentCount(); ++i) {
        Component* c = object->ComponentAt(i);
        auto* handler = dynamic_cast<H*>(c);
        if (handler == nullptr || !c->IsActiveAndEnabled() || c->IsDestroying()) {
            continue;
        }
        any = true;
        try {
            fn(*handler);
        } catch (const std::exception& ex) {
            Log().error("interface event failed on '{}': {}", object->Name(), ex.what());
        }
        if (object->IsDestroying() || !object->ActiveInHierarchy()) {
            break;
        }
    }
    return any;
}

template <typename H>
bool Handles(const GameObject& object) {
    for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
        Component* c = object.ComponentAt(i);
        if (dynamic_cast<H*>(c) != nullptr && c->IsActiveAndEnabled() && !c->IsDestroying()) {
            return true;
        }
    }
    return false;
}

// `start` or its nearest ancestor with a live H handler, or nullptr.
template <typename H>
GameObject* FindHandler(GameObject* start) {
    for (Transform* t = start != nullptr ? &start->GetTransform() : nullptr; t != nullptr;
         t = t->Parent()) {
        GameObject& o = t->GetGameObject();
        if (o.IsDestroying() || !o.ActiveInHierarchy()) {
            return nullptr;
        }
        if (Handles<H>(o)) {
            return &o;
        }
    }
    return nullptr;
}

}  // namespace engine::ui
