// The boot scene's platform steps on the desktop.
#include "game/scenes/BootPlatform.h"

#include <utility>

#include "engine/core/Engine.h"
#include "engine/scene/GameObject.h"
#include "game/ads/AdMgrRewardAds.h"
#include "game/nettime/NTPMgrComponent.h"
#include "game/platform/AntiAddictionSDK.h"
#include "game/platform/GABridge.h"
#include "game/platform/NativeMgr.h"
#include "game/platform/NotficationMgr.h"
#include "game/platform/PermissionSdk.h"
#include "game/platform/PrivacyPolicyPanel.h"
#include "game/platform/SFGMonitor.h"
#include "game/platform/SdkMgr.h"
#include "game/platform/TapTapSdk.h"

namespace game {

namespace {

// Assembles the set of steps and services the boot scene runs on the desktop and holds the current
// set for the program. DesktopBootPlatform builds the full set, and UnattendedBootPlatform swaps
// in this class, which accepts at once by running the callback before returning.
// CurrentBootPlatform keeps one shared copy that SetBootPlatform replaces whole and
// ReplaceBootService edits one service at a time.
class ImmediateConsent : public IPrivacyConsent {
public:
    void ShowPrivacyPolicyPanel(std::function<void()> onAccepted) override {
        if (onAccepted) {
            onAccepted();
        }
    }
};

}  // namespace

BootPlatform DesktopBootPlatform() {
    BootPlatform p;
    p.Privacy = std::make_shared<PrivacyConsentGate>();
    p.StoreAgeCheck = std::make_shared<StoreAgeCheck>();
    p.WebAgeCheck = std::make_shared<RealNameAgeCheck>();
    p.AddictionUserId = [] { return GABridge::GetAddtictionUserId(); };
    p.RequestPermissions = [] { PermissionSdk::Instance().RequestPermissions(); };
    p.RequestAndroidPermissions = [] { PermissionSdk::RequestAndroidPermissions(); };
    // The names are the keys ReplaceBootService matches exactly, so renaming one here makes such a
    // replacement return false. NTPMgrBootService and SFGMonitor::BootService are called now to
    // obtain their creators; the other entries are the creators themselves.
    p.Services = {
        {"SdkMgr", CreateSdkMgrService},           {"NTPMgr", NTPMgrBootService()},
        {"SFGMonitor", SFGMonitor::BootService()}, {"AdMgr", CreateAdMgrService},
        {"NativeMgr", CreateNativeMgrService},     {"NotficationMgr", CreateNotficationMgrService},
    };
    return p;
}

BootPlatform UnattendedBootPlatform() {
    BootPlatform p = DesktopBootPlatform();
    p.Privacy = std::make_shared<ImmediateConsent>();
    return p;
}

BootPlatform& CurrentBootPlatform() {
    // Built on first use; callers get a reference, so their edits persist.
    static BootPlatform platform = DesktopBootPlatform();
    return platform;
}

void SetBootPlatform(BootPlatform platform) {
    // Overwrites the services too, so call ReplaceBootService after this, not before.
    CurrentBootPlatform() = std::move(platform);
}

bool ReplaceBootService(const std::string& name, std::function<std::string()> create) {
    // Only the first match changes, and its place in the list stays the same. An unknown name adds
    // nothing.
    for (auto& service : CurrentBootPlatform().Services) {
        if (service.Name == name) {
            service.Create = std::move(create);
            return true;
        }
    }
    return false;
}

}  // namespace game
