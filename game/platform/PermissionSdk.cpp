// Permission requests of the phone profiles, as log lines.
#include "game/platform/PermissionSdk.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "game/core/RuntimePlatform.h"

namespace game {

// Finds the permission component by its object's name on each call instead of holding a handle,
// and logs the storage permissions on the Android profile. Object and component are looked up
// separately, so an object of that name that lacks the component gets one added.
PermissionSdk& PermissionSdk::Instance() {
    engine::GameObject* object = engine::Find(ObjectName);
    if (object == nullptr) {
        object = engine::GameObject::Create(ObjectName);
        engine::DontDestroyOnLoad(object);
    }
    auto* sdk = object->GetComponent<PermissionSdk>();
    return sdk != nullptr ? *sdk : *object->AddComponent<PermissionSdk>();
}

void PermissionSdk::RequestAndroidPermissions() {
    if (GetRuntimePlatform() != RuntimePlatform::Android) {
        return;
    }
    for (const char* permission : {"android.permission.READ_EXTERNAL_STORAGE",
                                   "android.permission.WRITE_EXTERNAL_STORAGE"}) {
        engine::Log().info("permission asked: {}", permission);
    }
}

}  // namespace game
