// Desktop stand-ins of the boot scene's platform steps.
#include "game/scenes/BootPlatform.h"

#include <utility>

#include "engine/core/Engine.h"
#include "engine/scene/GameObject.h"
#include "game/ads/AdMgrRewardAds.h"
#include "game/platform/GABridge.h"
#include "game/platform/NativeMgr.h"
#include "game/platform/NotficationMgr.h"
#include "game/platform/PermissionSdk.h"
#include "game/platform/SdkMgr.h"

namespace game {

namespace {

class ImmediateConsent : public IPrivacyConsent {
public:
    void ShowPrivacyPolicyPanel(std::function<void()> onAccepted) override {
        if (onAccepted) {
            onAccepted();
        }
    }
};

class ImmediateAgeCheck : public IAgeCheck {
public:
    void RealNameAuth(const std::string& /*userId*/, std::function<void()> onMayPlay) override {
        if (onMayPlay) {
            onMayPlay();
        }
    }
};

// A kept object carrying the service's name, created once per run.
std::function<std::string()> NamedServiceObject(std::string name) {
    return [name] {
        engine::GameObject* existing = engine::Find(name);
        if (existing == nullptr) {
            existing = engine::GameObject::Create(name);
            engine::DontDestroyOnLoad(existing);
        }
        return existing->Name();
    };
}

}  // namespace

BootPlatform DesktopBootPlatform() {
    BootPlatform p;
    p.Privacy = std::make_shared<ImmediateConsent>();
    p.StoreAgeCheck = std::make_shared<ImmediateAgeCheck>();
    p.WebAgeCheck = std::make_shared<ImmediateAgeCheck>();
    p.AddictionUserId = [] { return GABridge::GetAddtictionUserId(); };
    p.RequestPermissions = [] { PermissionSdk::Instance().RequestPermissions(); };
    p.RequestAndroidPermissions = [] { PermissionSdk::RequestAndroidPermissions(); };
    p.Services = {
        {"SdkMgr", CreateSdkMgrService},
        {"NTPMgr", NamedServiceObject("NTPMgr")},
        {"SFGMonitor", NamedServiceObject("SFGMonitor")},
        {"AdMgr", CreateAdMgrService},
        {"NativeMgr", CreateNativeMgrService},
        {"NotficationMgr", CreateNotficationMgrService},
    };
    return p;
}

BootPlatform& CurrentBootPlatform() {
    static BootPlatform platform = DesktopBootPlatform();
    return platform;
}

void SetBootPlatform(BootPlatform platform) {
    CurrentBootPlatform() = std::move(platform);
}

bool ReplaceBootService(const std::string& name, std::function<std::string()> create) {
    for (auto& service : CurrentBootPlatform().Services) {
        if (service.Name == name) {
            service.Create = std::move(create);
            return true;
        }
    }
    return false;
}

}  // namespace game
