// The one instance of a long-lived service component: found through its handle, or made on a
// new kept-across-loads object named after the service.
#pragma once

#include "engine/core/Engine.h"
#include "engine/core/Handle.h"
#include "engine/scene/GameObject.h"

namespace game {

template <class T>
T& KeptService(engine::Handle<T>& slot, const char* objectName) {
    if (T* live = slot.Get()) {
        return *live;
    }
    engine::GameObject* object = engine::GameObject::Create(objectName);
    engine::DontDestroyOnLoad(object);
    T* service = object->AddComponent<T>();
    slot = service;
    return *service;
}

// Forgets `self` as the instance when it is the one `slot` names (its OnDestroy).
template <class T>
void ForgetKeptService(engine::Handle<T>& slot, const T* self) {
    if (slot.Get() == self) {
        slot = {};
    }
}

}  // namespace game
