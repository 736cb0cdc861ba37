// Scene object of the trusted clock.
#include "game/nettime/NTPMgrComponent.h"

#include "engine/core/Engine.h"
#include "engine/scene/GameObject.h"
#include "game/nettime/NTPMgr.h"

namespace game {

void NTPMgrComponent::Update() {
    if (NTPMgr::HasInstance()) {
        NTPMgr::Instance().Update();
    }
}

void NTPMgrComponent::OnDestroy() {
    // The engine is going away (or someone removed the object): stop the worker now and let
    // the next access build a fresh clock with a fresh object.
    NTPMgr::DestroyInstance();
}

void AttachNTPMgrObject() {
    if (engine::Engine::Current() == nullptr) {
        return;
    }
    engine::GameObject* object = engine::Find(NTPMgrComponent::ObjectName);
    if (object == nullptr) {
        object = engine::GameObject::Create(NTPMgrComponent::ObjectName);
        engine::DontDestroyOnLoad(object);
    }
    if (object->GetComponent<NTPMgrComponent>() == nullptr) {
        object->AddComponent<NTPMgrComponent>();
    }
}

std::function<std::string()> NTPMgrBootService() {
    return [] {
        NTPMgr::Instance();
        return std::string(NTPMgrComponent::ObjectName);
    };
}

}  // namespace game
