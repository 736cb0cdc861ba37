// Real-name screens built with the game's look; every control is found by its path of names.
#include "game/platform/AntiAddictionUIMgr.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widgets.h"
#include "game/core/GUtil.h"
#include "game/platform/AntiAddictionSDK.h"
#include "game/ui/DialogFactory.h"
#include "game/ui/Strings.h"
#include "game/ui/UiFactory.h"
#include "game/ui/UiTheme.h"

namespace game {

namespace {

// Builds the canvas of the real-name check once, keeps it across scene loads and switches its
// parts on and off. GetInstance runs Build, adds the component to the canvas, finds the nodes by
// their path of names and binds the buttons; Init then leaves only the spinner showing. A confirm
// press goes through DefineUserInfo, which hands the typed texts to whatever SendUserInfo holds,
// while StartReName, OnRealNameParamFail and IsOnChild change what the player sees. The instance
// sits in one shared handle, which OnRealNameSueecess empties as it destroys the canvas, so the
// next GetInstance builds everything anew.
engine::Handle<AntiAddictionUIMgr>& InstanceSlot() {
    static engine::Handle<AntiAddictionUIMgr> instance;
    return instance;
}

// `name` becomes the object's name and so the last step of the path GetInstance looks it up by;
// `placeholder` is a string key that goes through Tr.
engine::ui::InputField* MakeField(engine::GameObject& parent, const char* name,
                                  const char* placeholder, float y) {
    engine::ui::InputField* field =
        engine::ui::CreateInputField(&parent, name, Tr(placeholder), {520.0f, 64.0f});
    ui::Place(field->GetGameObject(), {0.5f, 0.5f}, {520.0f, 64.0f}, {0.0f, y});
    return field;
}

}  // namespace

engine::GameObject* AntiAddictionUIMgr::Build() {
    engine::GameObject* canvas = ui::MakeCanvas(ObjectName, 960);

    engine::GameObject* panel = ui::MakeNode(*canvas, "RealNameCheckPanel");
    ui::MakeDimmer(*panel, "RealNameDimmer");
    engine::GameObject* window =
        ui::MakeWindow(*panel, "RealNameWindow", {760.0f, 520.0f}, Tr("RealName.Title"));
    ui::MakeBodyText(*window, "RealNameBody", Tr("RealName.Body"), {680.0f, 60.0f}, {0.0f, 84.0f});
    engine::GameObject* input = ui::MakeNode(*panel, "input");
    MakeField(*input, "InputName", "RealName.Name", -40.0f);
    // Both fields are 64 high and their offsets lie 84 apart (-40 to 44), which leaves 20 between
    // them.
    MakeField(*input, "InputCard", "RealName.Card", 44.0f);
    // Hangs on the panel, not on the window, so its path is RealNameCheckPanel/Btn_define; moving
    // it under the window breaks the lookup in GetInstance.
    engine::ui::Button* define =
        ui::MakeButton(*panel, "Btn_define", Tr("RealName.Confirm"), theme::kButtonPrimary);
    ui::Place(define->GetGameObject(), {0.5f, 0.5f}, {280.0f, 76.0f}, {0.0f, 170.0f});

    engine::GameObject* child = ui::MakeNode(*canvas, "childTipPanel");
    ui::MakeDimmer(*child, "childTipDimmer");
    engine::GameObject* childWindow =
        ui::MakeWindow(*child, "childTipWindow", {760.0f, 420.0f}, Tr("RealName.ChildTitle"));
    ui::MakeBodyText(*childWindow, "childTipBody", Tr("RealName.ChildBody"), {680.0f, 180.0f},
                     {0.0f, 90.0f});
    engine::ui::Button* quit =
        ui::MakeButton(*child, "Btn_quitGame", Tr("RealName.Quit"), theme::kButtonPrimary);
    ui::Place(quit->GetGameObject(), {0.5f, 0.5f}, {280.0f, 76.0f}, {0.0f, 120.0f});

    engine::GameObject* dialog = ui::MakeNode(*canvas, "Dialog");
    engine::GameObject* bg = engine::GameObject::Create("BG", dialog);
    ui::Place(*bg, {0.5f, 0.5f}, {640.0f, 96.0f}, {0.0f, 260.0f});
    ui::MakePanel(*bg, "BGPanel", theme::kPanel, theme::kPanelRadius, true);
    ui::LabelStyle style;
    style.Size = theme::kTextBody;
    // Empty until OnRealNameParamFail fills it; that method and DialogText find it as BG/Text
    // below the dialog.
    ui::MakeLabel(*bg, "Text", "", style);

    // GetInstance looks this node up under the same spelling, so the two must change together.
    engine::GameObject* loading = engine::GameObject::Create("laoding", canvas);
    ui::Place(*loading, {0.5f, 0.5f}, {72.0f, 72.0f});
    ui::MakePanel(*loading, "laodingMark", theme::kButtonPrimary, 12.0f, false);
    return canvas;
}

AntiAddictionUIMgr& AntiAddictionUIMgr::GetInstance() {
    if (AntiAddictionUIMgr* mgr = InstanceSlot().Get()) {
        return *mgr;
    }
    engine::GameObject* canvas = Build();
    engine::DontDestroyOnLoad(canvas);
    // The component sits on the canvas itself, so destroying its object in OnRealNameSueecess
    // takes all the screens with it.
    auto* mgr = canvas->AddComponent<AntiAddictionUIMgr>();
    InstanceSlot() = mgr;
    mgr->_realNameCheckPanel = ui::FindPath(*canvas, "RealNameCheckPanel");
    mgr->_childTipPanel = ui::FindPath(*canvas, "childTipPanel");
    mgr->_dialog = ui::FindPath(*canvas, "Dialog");
    mgr->_loading = ui::FindPath(*canvas, "laoding");
    // The field and button lookups are dereferenced without a null check, so these paths must
    // match the names given in Build.
    mgr->_inputName = ui::FindPath(*canvas, "RealNameCheckPanel/input/InputName")
                          ->GetComponent<engine::ui::InputField>();
    mgr->_inputCard = ui::FindPath(*canvas, "RealNameCheckPanel/input/InputCard")
                          ->GetComponent<engine::ui::InputField>();
    // Bound once here, so Init may run again without doubling the handlers.
    mgr->_inputName->OnEndEdit.Add(mgr, [mgr](const std::string& text) { mgr->userName = text; });
    mgr->_inputCard->OnEndEdit.Add(mgr, [mgr](const std::string& text) { mgr->cardId = text; });
    ui::FindPath(*canvas, "RealNameCheckPanel/Btn_define")
        ->GetComponent<engine::ui::Button>()
        ->OnClick.Add(mgr, &AntiAddictionUIMgr::DefineUserInfo);
    ui::FindPath(*canvas, "childTipPanel/Btn_quitGame")
        ->GetComponent<engine::ui::Button>()
        ->OnClick.Add(mgr, &AntiAddictionUIMgr::QiutGame);
    // Comes last because Init works on the handles filled above.
    mgr->Init();
    return *mgr;
}

// Never builds: null before the first GetInstance and again after OnRealNameSueecess, so a caller
// can ask without bringing the screens up.
AntiAddictionUIMgr* AntiAddictionUIMgr::Existing() {
    return InstanceSlot().Get();
}

// Changes only what is visible; the typed texts, userName, cardId and SendUserInfo stay as they
// were.
void AntiAddictionUIMgr::Init() {
    for (auto* node : {&_realNameCheckPanel, &_childTipPanel, &_dialog}) {
        if (engine::GameObject* object = node->Get()) {
            object->SetActive(false);
        }
    }
    if (engine::GameObject* loading = _loading.Get()) {
        loading->SetActive(true);
    }
}

// Passes the texts on as typed, empty ones too. With no SendUserInfo set, a press only refreshes
// userName and cardId.
void AntiAddictionUIMgr::DefineUserInfo() {
    // What the fields hold now, also when the confirm press ends their editing.
    if (engine::ui::InputField* name = _inputName.Get()) {
        userName = name->Value();
    }
    if (engine::ui::InputField* card = _inputCard.Get()) {
        cardId = card->Value();
    }
    if (SendUserInfo) {
        // Without an SDK component the handler still runs, with an empty user id.
        const std::string uid =
            AntiAddictionSDK::Existing() != nullptr ? AntiAddictionSDK::Existing()->userid : "";
        // Copied: the handler may take these screens down.
        auto send = SendUserInfo;
        send(userName, cardId, uid);
    }
}

void AntiAddictionUIMgr::StartReName() {
    if (engine::GameObject* panel = _realNameCheckPanel.Get()) {
        panel->SetActive(true);
    }
    if (engine::GameObject* loading = _loading.Get()) {
        loading->SetActive(false);
    }
}

void AntiAddictionUIMgr::OnRealNameSueecess() {
    SendUserInfo = nullptr;
    // Emptied here and not left to OnDestroy, so a GetInstance call right after this one builds
    // new screens even if the old canvas is not gone yet.
    if (InstanceSlot().Get() == this) {
        InstanceSlot() = {};
    }
    engine::Destroy(&GetGameObject());
}

// An error dialog that is still showing is not touched here; its own timer hides it.
void AntiAddictionUIMgr::IsOnChild() {
    if (engine::GameObject* panel = _realNameCheckPanel.Get()) {
        panel->SetActive(false);
    }
    if (engine::GameObject* loading = _loading.Get()) {
        loading->SetActive(false);
    }
    if (engine::GameObject* child = _childTipPanel.Get()) {
        child->SetActive(true);
    }
}

void AntiAddictionUIMgr::QiutGame() {
    engine::Log().info("AntiAddictionUIMgr: the minor's notice quits the game");
    engine::Application::Quit();
}

void AntiAddictionUIMgr::OnRealNameParamFail(const std::string& msg) {
    engine::GameObject* dialog = _dialog.Get();
    // A call while the dialog is up changes nothing and starts no second timer: with one message
    // at 0 s and another at 1 s, the first stays and goes at 1.25 s.
    if (dialog == nullptr || dialog->ActiveSelf()) {
        return;
    }
    if (engine::GameObject* text = ui::FindPath(*dialog, "BG/Text")) {
        text->GetComponent<engine::ui::Text>()->Content = msg;
    }
    dialog->SetActive(true);
    GUtil::DelayCall(
        DialogSeconds,
        [self = engine::Handle<AntiAddictionUIMgr>(this)] {
            if (AntiAddictionUIMgr* mgr = self.Get()) {
                mgr->HideDialog();
            }
        },
        true, Id());
}

void AntiAddictionUIMgr::HideDialog() {
    if (engine::GameObject* dialog = _dialog.Get()) {
        dialog->SetActive(false);
    }
}

// A node that is gone counts as not shown, so the queries built on this need no check of their
// own.
bool AntiAddictionUIMgr::Shown(const engine::Handle<engine::GameObject>& node) {
    const engine::GameObject* object = node.Get();
    return object != nullptr && object->ActiveSelf();
}

bool AntiAddictionUIMgr::IsInputShown() const {
    return Shown(_realNameCheckPanel);
}
bool AntiAddictionUIMgr::IsChildTipShown() const {
    return Shown(_childTipPanel);
}
bool AntiAddictionUIMgr::IsDialogShown() const {
    return Shown(_dialog);
}
bool AntiAddictionUIMgr::IsLoadingShown() const {
    return Shown(_loading);
}

// Hiding the dialog leaves its text in place, so this still answers the last message afterwards;
// empty before the first one.
std::string AntiAddictionUIMgr::DialogText() const {
    engine::GameObject* dialog = _dialog.Get();
    engine::GameObject* text = dialog != nullptr ? ui::FindPath(*dialog, "BG/Text") : nullptr;
    return text != nullptr ? text->GetComponent<engine::ui::Text>()->Content : std::string();
}

void AntiAddictionUIMgr::Update() {
    engine::GameObject* loading = _loading.Get();
    if (loading == nullptr || !loading->ActiveSelf()) {
        return;
    }
    // Unscaled: the spinner turns while the guard holds game time.
    _spinnerAngle += SpinnerDegreesPerSecond * engine::Time::UnscaledDeltaTime();
    // Keeps the angle small: 350 plus a 0.1 s frame (36 degrees) gives 386, which becomes 26.
    // After a frame of over a second it may stay above 360, which draws the same, as only whole
    // turns differ.
    if (_spinnerAngle >= 360.0f) {
        _spinnerAngle -= 360.0f;
    }
    loading->GetTransform().SetLocalEulerAngles({0.0f, 0.0f, _spinnerAngle});
}

void AntiAddictionUIMgr::OnDestroy() {
    SendUserInfo = nullptr;
    // By now the slot may hold a newer instance, built after OnRealNameSueecess emptied it; only
    // this one's own entry may be cleared.
    if (InstanceSlot().Get() == this) {
        InstanceSlot() = {};
    }
}

}  // namespace game
