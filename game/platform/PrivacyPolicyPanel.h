// The privacy-policy dialog, shown once per installation: the boot goes on only after the
// player agreed ("PolicyFlag" = 1, saved at once); declining shows a short tip and keeps the
// dialog up.
#pragma once

#include <functional>

#include "engine/core/Handle.h"
#include "engine/scene/Component.h"
#include "game/scenes/BootPlatform.h"

namespace engine {
class GameObject;
}
namespace engine::ui {
class Button;
}

namespace game {

class PrivacyPolicyPanel : public engine::Component {
public:
    static constexpr const char* ResourceName = "PrivacyCanvas";
    static constexpr const char* PolicyFlagKey = "PolicyFlag";
    static constexpr float TipSeconds = 1.2f;

    // The panel, built (hidden) on first call; it lives until its scene unloads.
    static PrivacyPolicyPanel* GetInstance();

    // Agreed in an earlier run: `callBack` at once, nothing shown. Otherwise the dialog shows
    // and the agree button stores the flag, hides it and runs `callBack` (once).
    void ShowPrivacyPolicyPanel(std::function<void()> callBack);
    // Shows the tip and hides it after TipSeconds; while it shows, a second press does nothing.
    void OnDisagree();
    void Showtip();
    void OnAgree();

    int IShowTip = 0;
    bool IsShown() const;
    bool IsTipShown() const;

    void OnDestroy() override;

private:
    static engine::GameObject* Build();

    engine::Handle<engine::GameObject> _tip;
    engine::Handle<engine::ui::Button> _agree;
    engine::Handle<engine::ui::Button> _disagree;
    std::function<void()> _callBack;
};

// The boot's consent step on the panel.
class PrivacyConsentGate : public IPrivacyConsent {
public:
    void ShowPrivacyPolicyPanel(std::function<void()> onAccepted) override;
};

}  // namespace game
