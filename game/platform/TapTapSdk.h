// The store channel's age check: sign in with the store's account, then the store's age-check
// kit decides whether play may start. Adult and minor answers are remembered for later launches.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Handle.h"
#include "engine/scene/Component.h"
#include "game/platform/StoreLoginKit.h"
#include "game/scenes/BootPlatform.h"

namespace engine {
class GameObject;
}

namespace game {

class TapTapSdk : public engine::Component {
public:
    static constexpr const char* ObjectName = "TapTapSdk";
    static constexpr const char* PanelName = "Panel_TaptapAntiAddiction";
    static constexpr const char* LoginCashKey = "taptapLoginCash";
    static constexpr const char* ChildLoginedKey = "childLogined";
    static constexpr const char* OpenIdKey = "openid";
    static constexpr int kCodeCancelled = 80002;
    static constexpr int kKitPassed = 500;
    static constexpr int kKitChild = 1030;

    using ResultCallback = std::function<void(bool)>;

    static TapTapSdk& Instance();
    static TapTapSdk* Existing();

    // The store's packages, or the desktop stand-in (the default).
    static void SetKit(std::shared_ptr<IStoreLoginKit> kit);
    static IStoreLoginKit& Kit();

    // The boot gate: `callBack` runs once, when play may start.
    void RealNameAuth(std::function<void()> callBack);
    static bool IsLogined();
    static void LoginAndAntiAddiction(ResultCallback callBack);
    static void Init(const std::string& clientToken, const std::string& serverUrl);
    static void LoginTapTap(ResultCallback callBack);
    static void TapAntiAddictionUIKit(ResultCallback callBack);

    // Settings (from the service settings and credentials file).
    static std::string gameIdentifier;
    static std::string client_token;
    static std::string url;
    static std::string openid;
    static bool useTimeLimit;
    static bool usePaymentLimit;
    static bool showSwitchAccount;
    static int taptapLoginCash;
    static int childLogined;

    // The login panel, or nullptr when none is up.
    engine::GameObject* Panel() const { return _panel.Get(); }
    bool IsLoginButtonShown() const;

    void OnDestroy() override;

private:
    void ShowLoginPanel();
    void OnLoginPressed();
    void OnLaunchResult(bool ok);
    void OnPanelLoginResult(bool ok);
    void LoginThen(void (TapTapSdk::*onResult)(bool));
    void SetButtonShown(bool shown);
    void ContinueBoot();

    engine::Handle<engine::GameObject> _panel;
    engine::Handle<engine::GameObject> _btnTaptap;
    engine::Handle<engine::GameObject> _tapbg;
    std::function<void()> _callBack;  // taken out when it runs: the boot goes on once
};

// The boot's age check on the store channel.
class StoreAgeCheck : public IAgeCheck {
public:
    void RealNameAuth(const std::string& userId, std::function<void()> onMayPlay) override;
};

}  // namespace game
