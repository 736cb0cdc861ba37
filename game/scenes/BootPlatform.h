// The platform steps the boot scene waits on: privacy consent, the age check of either channel,
// and the long-lived services created one per frame. Desktop stand-ins answer at once; a phone
// build (or a test) installs its own.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace game {

class IPrivacyConsent {
public:
    virtual ~IPrivacyConsent() = default;
    // Calls `onAccepted` exactly once, when the player has accepted the policy (at once when
    // it was accepted in an earlier run).
    virtual void ShowPrivacyPolicyPanel(std::function<void()> onAccepted) = 0;
};

class IAgeCheck {
public:
    virtual ~IAgeCheck() = default;
    // Calls `onMayPlay` when the player may play (at once when no check is needed).
    virtual void RealNameAuth(const std::string& userId, std::function<void()> onMayPlay) = 0;
};

// One service the boot scene brings up; `Create` builds its kept-across-loads object and
// answers the object's name for the log.
struct BootService {
    std::string Name;
    std::function<std::string()> Create;
};

struct BootPlatform {
    std::shared_ptr<IPrivacyConsent> Privacy;
    std::shared_ptr<IAgeCheck> StoreAgeCheck;  // the store channel's login kit
    std::shared_ptr<IAgeCheck> WebAgeCheck;    // every other channel
    std::function<std::string()> AddictionUserId = [] { return std::string(); };
    std::function<void()> RequestPermissions;         // at boot; may be empty
    std::function<void()> RequestAndroidPermissions;  // after consent; may be empty
    std::vector<BootService> Services;                // in creation order
};

// The desktop platform: the privacy dialog, the age check of the build's channel (the store's
// login on the store channel, the real-name service elsewhere; the shipped desktop channel
// needs neither), the network time service, the connectivity guard (off in the desktop
// settings) and the desktop analytics, ad, device and notification services.
BootPlatform DesktopBootPlatform();
// The same for runs without a player (headless battles, tests of the flow): nobody to ask for
// consent, so that step passes at once.
BootPlatform UnattendedBootPlatform();

// The platform the next boot scene uses (the desktop one unless replaced).
BootPlatform& CurrentBootPlatform();
void SetBootPlatform(BootPlatform platform);
// Swaps the creator of a named service in the current platform; false when no such name.
bool ReplaceBootService(const std::string& name, std::function<std::string()> create);

}  // namespace game
