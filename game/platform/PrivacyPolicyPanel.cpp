// Privacy dialog: its canvas, the stored agreement and the decline tip.
#include "game/platform/PrivacyPolicyPanel.h"

#include <tuple>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "game/core/GUtil.h"
#include "game/ui/DialogFactory.h"
#include "game/ui/Strings.h"
#include "game/ui/UiFactory.h"
#include "game/ui/UiTheme.h"

namespace game {

namespace {

// Builds the consent dialog on demand and holds back the caller's continuation until the player
// agrees. GetInstance builds the canvas, wires both buttons and leaves everything hidden;
// ShowPrivacyPolicyPanel then either runs the callback straight away, when the stored flag is not
// 0, or keeps it and shows the dialog. OnAgree stores the flag, hides the dialog and runs the kept
// callback, while OnDisagree only brings up the tip for a moment. The panel is shared through the
// handle in this slot.
engine::Handle<PrivacyPolicyPanel>& InstanceSlot() {
    static engine::Handle<PrivacyPolicyPanel> instance;
    return instance;
}

}  // namespace

// The node names are a contract with GetInstance, which looks up the buttons and the tip by path
// and needs each of them to be found, so a rename has to be made in both places.
engine::GameObject* PrivacyPolicyPanel::Build() {
    engine::GameObject* canvas = ui::MakeCanvas(ResourceName, 900);
    engine::GameObject* dialog = ui::MakeNode(*canvas, "PrivacyPolicy");
    ui::MakeDimmer(*dialog, "PrivacyDimmer");
    engine::GameObject* window =
        ui::MakeWindow(*dialog, "PrivacyWindow", {820.0f, 560.0f}, Tr("Privacy.Title"));
    ui::MakeBodyText(*window, "PrivacyBody", Tr("Privacy.Body"), {740.0f, 330.0f}, {0.0f, 88.0f});
    // The buttons and the tip sit directly under "PrivacyPolicy", where the panel finds them.
    for (const auto& [name, text, color, x] :
         {std::tuple{"Btn_disagree", "Privacy.Disagree", theme::kButtonQuiet, -170.0f},
          std::tuple{"Btn_agree", "Privacy.Agree", theme::kButtonPrimary, 170.0f}}) {
        engine::ui::Button* button = ui::MakeButton(*dialog, name, Tr(text), color);
        // Positions of -170 and 170 with a width of 280 leave a gap of 60 between the buttons.
        ui::Place(button->GetGameObject(), {0.5f, 0.5f}, {280.0f, 76.0f}, {x, 200.0f});
    }
    engine::GameObject* tip = engine::GameObject::Create("tip", dialog);
    ui::Place(*tip, {0.5f, 0.5f}, {640.0f, 56.0f}, {0.0f, 122.0f});
    ui::MakePanel(*tip, "tipBg", theme::kPanelLight, 12.0f, false);
    ui::LabelStyle style;
    style.Size = theme::kTextBody;
    style.Color = theme::kMasterYellow;
    ui::MakeLabel(*tip, "tipText", Tr("Privacy.Tip"), style);
    return canvas;
}

PrivacyPolicyPanel* PrivacyPolicyPanel::GetInstance() {
    if (PrivacyPolicyPanel* panel = InstanceSlot().Get()) {
        return panel;
    }
    engine::GameObject* canvas = Build();
    auto* panel = canvas->AddComponent<PrivacyPolicyPanel>();
    InstanceSlot() = panel;
    canvas->SetActive(false);
    auto find = [canvas](const char* path) { return ui::FindPath(*canvas, path); };
    panel->_agree = find("PrivacyPolicy/Btn_agree")->GetComponent<engine::ui::Button>();
    panel->_disagree = find("PrivacyPolicy/Btn_disagree")->GetComponent<engine::ui::Button>();
    panel->_tip = find("PrivacyPolicy/tip");
    panel->_tip->SetActive(false);
    panel->_disagree->OnClick.Add(panel, &PrivacyPolicyPanel::OnDisagree);
    panel->_agree->OnClick.Add(panel, &PrivacyPolicyPanel::OnAgree);
    return panel;
}

void PrivacyPolicyPanel::ShowPrivacyPolicyPanel(std::function<void()> callBack) {
    IShowTip = engine::PrefStore::Default().GetInt(PolicyFlagKey, 0);
    if (IShowTip != 0) {
        if (callBack) {
            callBack();
        }
        return;
    }
    // A later call while the dialog is up replaces the callback kept by the earlier one.
    _callBack = std::move(callBack);
    GetGameObject().SetActive(true);
    if (engine::ui::Button* agree = _agree.Get()) {
        // Keys and the gamepad start on the agree button.
        engine::ui::EventSystem::Current().SetSelectedObject(&agree->GetGameObject(), false);
    }
}

void PrivacyPolicyPanel::OnAgree() {
    // Without this test, a call while the dialog is hidden would store an agreement nobody gave.
    if (!IsShown()) {
        return;
    }
    IShowTip = 1;
    engine::PrefStore& prefs = engine::PrefStore::Default();
    prefs.SetInt(PolicyFlagKey, 1);
    prefs.Save();  // an agreement is not asked again after a crash
    GetGameObject().SetActive(false);
    // Taken out first: the continuation runs once however often the button is pressed.
    if (auto callBack = std::exchange(_callBack, nullptr)) {
        // The callback now lives in a local, so it stays valid even if it destroys this panel or
        // opens the dialog again.
        callBack();
    }
}

void PrivacyPolicyPanel::OnDisagree() {
    engine::GameObject* tip = _tip.Get();
    if (tip == nullptr || tip->ActiveSelf()) {
        return;
    }
    tip->SetActive(true);
    // The timer captures a handle rather than a raw pointer, because the panel can be destroyed
    // within the 1.2 seconds; it then does nothing.
    GUtil::DelayCall(
        TipSeconds,
        [self = engine::Handle<PrivacyPolicyPanel>(this)] {
            if (PrivacyPolicyPanel* panel = self.Get()) {
                panel->Showtip();
            }
        },
        true, Id());
}

void PrivacyPolicyPanel::Showtip() {
    if (engine::GameObject* tip = _tip.Get()) {
        tip->SetActive(false);
    }
}

bool PrivacyPolicyPanel::IsShown() const {
    return GetGameObject().ActiveSelf();
}

bool PrivacyPolicyPanel::IsTipShown() const {
    const engine::GameObject* tip = _tip.Get();
    return tip != nullptr && tip->ActiveSelf();
}

void PrivacyPolicyPanel::OnDestroy() {
    // Clears the slot only if it still points here, so a late destruction cannot drop a newer
    // panel.
    if (InstanceSlot().Get() == this) {
        InstanceSlot() = {};
    }
}

void PrivacyConsentGate::ShowPrivacyPolicyPanel(std::function<void()> onAccepted) {
    PrivacyPolicyPanel::GetInstance()->ShowPrivacyPolicyPanel(std::move(onAccepted));
}

}  // namespace game
