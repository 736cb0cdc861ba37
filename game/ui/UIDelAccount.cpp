// Account deletion: writers stopped, records deleted, the store emptied and sealed, then quit.
#include "game/ui/UIDelAccount.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "game/core/SaveSys.h"
#include "game/ui/AudioService.h"
#include "game/ui/Strings.h"
#include "game/ui/UIButton.h"
#include "game/ui/UiFactory.h"
#include "game/ui/UiTheme.h"

namespace game {

// Builds the deletion screen and runs it from the first tap to the quit. Build creates the nodes
// and leaves handles to the window and the three buttons in the component; Init ties the buttons'
// clicks to the handlers, and Destroy unties them. The open button shows the window, cancel hides
// it, and confirm calls DelAccount, whose steps depend on their order. The handles are checked at
// each use, so a button or window that is already gone is passed over.
UIDelAccount* UIDelAccount::Build(engine::GameObject& canvas, engine::GameObject& buttonSlot) {
    engine::GameObject* root = ui::MakeNode(canvas, "UIDelAccount");
    auto* screen = root->AddComponent<UIDelAccount>();

    UIButton* open = ui::MakeGameButton(buttonSlot, "DelAccountOpenBtn", Tr("Account.Delete"),
                                        theme::kLoss, theme::kTextBody);
    engine::ui::RectOf(open->GetGameObject()).Stretch();
    screen->_openBtn = open;

    engine::GameObject* panel = ui::MakeModal(*root, "DelAccountWnd", {620.0f, 330.0f});
    // Open and Close switch the panel's parent, not the panel, so everything else under that
    // parent appears and disappears with it.
    screen->_wndGo = &panel->GetTransform().Parent()->GetGameObject();
    engine::GameObject* title = engine::GameObject::Create("DelAccountTitle", panel);
    ui::Place(*title, {0.5f, 0.0f}, {560.0f, 60.0f}, {0.0f, 20.0f});
    ui::LabelStyle titleStyle;
    titleStyle.Size = theme::kTextTitle;
    titleStyle.Color = theme::kLoss;
    titleStyle.Outline = 3.0f;
    ui::MakeLabel(*title, "DelAccountTitleText", Tr("Account.Title"), titleStyle);
    engine::GameObject* body = engine::GameObject::Create("DelAccountBody", panel);
    ui::Place(*body, {0.5f, 0.0f}, {540.0f, 110.0f}, {0.0f, 90.0f});
    ui::LabelStyle bodyStyle;
    bodyStyle.Size = theme::kTextBody;
    bodyStyle.Wrap = true;
    ui::MakeLabel(*body, "DelAccountBodyText", Tr("Account.Warning"), bodyStyle);

    engine::GameObject* confirm = engine::GameObject::Create("DelAccountConfirmSlot", panel);
    ui::Place(*confirm, {0.5f, 1.0f}, {240.0f, 64.0f}, {-135.0f, -28.0f});
    UIButton* confirmBtn =
        ui::MakeGameButton(*confirm, "DelAccountConfirmBtn", Tr("Account.Confirm"), theme::kLoss);
    engine::ui::RectOf(confirmBtn->GetGameObject()).Stretch();
    screen->_confirmBtn = confirmBtn;
    engine::GameObject* close = engine::GameObject::Create("DelAccountCloseSlot", panel);
    // Offsets of -135 and 135 set the two slots 270 apart; at 240 wide each, that leaves a gap of
    // 30 between them.
    ui::Place(*close, {0.5f, 1.0f}, {240.0f, 64.0f}, {135.0f, -28.0f});
    UIButton* closeBtn =
        ui::MakeGameButton(*close, "DelAccountCloseBtn", Tr("Account.Cancel"), theme::kButtonQuiet);
    engine::ui::RectOf(closeBtn->GetGameObject()).Stretch();
    screen->_closeBtn = closeBtn;
    return screen;
}

void UIDelAccount::Init() {
    if (ShowOnStart) {
        ShowOpenBtn();
    } else {
        HideOpenBtn();
    }
    // Start calls Init, and so may other code. Without this flag a second call would add every
    // handler again, and one click would run it twice.
    if (!_subscribed) {
        if (UIButton* b = _openBtn.Get()) {
            // The lambda holds a bare pointer to this screen, so it must be removed before the
            // screen dies. Passing `this` as the owner is what lets Destroy remove it without
            // keeping the lambda.
            b->OnClickEvent.Add(this, [this] { OnClickOpenBtn(); });
        }
        if (UIButton* b = _closeBtn.Get()) {
            b->OnClickEvent.Add(this, [this] { OnClickCloseBtn(); });
        }
        if (UIButton* b = _confirmBtn.Get()) {
            b->OnClickEvent.Add(this, [this] { OnClickConfirmBtn(); });
        }
        _subscribed = true;
    }
    // Outside the flag, so every Init closes the window, even one that was open.
    Close();
}

void UIDelAccount::Destroy() {
    if (!_subscribed) {
        return;
    }
    for (const auto& handle : {_openBtn, _closeBtn, _confirmBtn}) {
        if (UIButton* b = handle.Get()) {
            b->OnClickEvent.Remove(this);
        }
    }
    // Allows a later Init to subscribe again.
    _subscribed = false;
}

void UIDelAccount::Open() {
    if (engine::GameObject* wnd = _wndGo.Get()) {
        wnd->SetActive(true);
    }
}

void UIDelAccount::Close() {
    if (engine::GameObject* wnd = _wndGo.Get()) {
        wnd->SetActive(false);
    }
}

bool UIDelAccount::IsOpen() const {
    const engine::GameObject* wnd = _wndGo.Get();
    return wnd != nullptr && wnd->ActiveSelf();
}

void UIDelAccount::HideOpenBtn() {
    if (UIButton* b = _openBtn.Get()) {
        b->GetGameObject().SetActive(false);
    }
}

void UIDelAccount::ShowOpenBtn() {
    if (UIButton* b = _openBtn.Get()) {
        b->GetGameObject().SetActive(true);
    }
}

void UIDelAccount::DelAccount() {
    if (_deleted) {
        return;
    }
    // Set before any work and never reset, so a call arriving midway or after a failed save
    // returns at once.
    _deleted = true;
    engine::Log().info("UIDelAccount: deleting the account");
    // Writers first: from here on nothing that runs before the quit may store anything.
    if (AudioService* audio = AudioService::Instance()) {
        audio->StopStoringVolumes();
    }
    // Comes before the store is emptied, so anything this step might leave there is wiped as well.
    SaveSys::Instance().DeleteAll();
    engine::PrefStore& prefs = engine::PrefStore::Default();
    prefs.DeleteAll();
    // Writers this screen does not know of (counters, identity, display settings) are
    // refused by the store itself.
    prefs.RefuseWrites();
    // Commits the emptied store now instead of leaving it to the quit. A failure is only logged,
    // and the quit still follows.
    if (!prefs.Save()) {
        engine::Log().error("UIDelAccount: the emptied store could not be written");
    }
    // Without a current engine the deletion is still complete; only the quit request is left out.
    if (engine::Engine* engine = engine::Engine::Current()) {
        engine->RequestQuit();
    }
}

}  // namespace game
