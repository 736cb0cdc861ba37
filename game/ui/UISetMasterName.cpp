// Name screen: editing ends -> clean, cut, vet -> store the name or show the tip.
#include "game/ui/UISetMasterName.h"

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widgets.h"
#include "game/progress/GameSys.h"
#include "game/ui/Strings.h"
#include "game/ui/UIAppear.h"
#include "game/ui/UiFactory.h"
#include "game/ui/UiTheme.h"
#include "game/words/NameCheck.h"
#include "game/words/SensitiveWordsDetectSys.h"
#include "game/words/StringHelper.h"

namespace game {

// Builds the name field and its tip, and turns the end of an edit into a stored name. Build
// creates the objects and fills the handles; Init hooks OnEndEditInput to the field. That handler
// runs NameCheck::Check and goes one of three ways: an empty result clears the field, a refused
// one shows the tip, an accepted one reaches GameSys through SetNickName. ShowTips and Update
// share _tipShownFor to time the tip, while _subscribed keeps Init and Destroy paired.
UISetMasterName* UISetMasterName::Build(engine::GameObject& parent) {
    engine::GameObject* root = engine::GameObject::Create("UISetMasterName", &parent);
    ui::Place(*root, {0.0f, 0.0f}, {340.0f, 120.0f}, {24.0f, 24.0f});
    auto* screen = root->AddComponent<UISetMasterName>();

    engine::GameObject* caption = engine::GameObject::Create("SetMasterNameCaption", root);
    ui::Place(*caption, {0.0f, 0.0f}, {340.0f, 30.0f});
    ui::LabelStyle captionStyle;
    captionStyle.Size = theme::kTextSmall;
    captionStyle.Color = theme::kTextDim;
    captionStyle.AlignX = engine::render::TextAlign::Start;
    ui::MakeLabel(*caption, "SetMasterNameCaptionText", Tr("Name.Caption"), captionStyle);

    engine::ui::InputField* field =
        engine::ui::CreateInputField(root, "SetMasterNameInput", "", {340.0f, 56.0f});
    engine::ui::RectOf(field->GetGameObject()).Place({0.0f, 0.0f}, {340.0f, 56.0f}, {0.0f, 32.0f});
    screen->_inputField = field;

    engine::GameObject* tips = engine::GameObject::Create("SetMasterNameTips", root);
    ui::Place(*tips, {0.0f, 0.0f}, {340.0f, 44.0f}, {0.0f, 96.0f});
    ui::MakePanel(*tips, "SetMasterNameTipsBg", theme::kPanel, theme::kPanelRadius * 0.6f, true);
    ui::LabelStyle tipStyle;
    tipStyle.Size = theme::kTextBody;
    tipStyle.Color = theme::kLoss;
    screen->_tipsText = ui::MakeLabel(*tips, "SetMasterNameTipsText", "", tipStyle);
    tips->AddComponent<UIAppear>()->Kind = UIAppear::Style::Pop;
    // The handle is to the whole tip object, so hiding it takes the background and the label away
    // together.
    screen->_tipsGo = tips;
    return screen;
}

// Can be called again: the placeholder is refreshed and the tip hidden each time, but the listener
// is added once. _inputField must be filled beforehand, since without it nothing else here is
// done.
void UISetMasterName::Init() {
    engine::ui::InputField* field = _inputField.Get();
    if (field == nullptr) {
        engine::Log().error("UISetMasterName: no input field; the name cannot be changed");
        return;
    }
    if (GameSys* game = GameSys::Instance()) {
        if (engine::ui::Text* placeholder = field->Placeholder.Get()) {
            placeholder->Content = game->MasterName();
        }
    }
    if (!_subscribed) {
        // The listener is filed under this, the key Destroy removes it by. It captures the
        // component, so it must be gone before the component is.
        field->OnEndEdit.Add(this, [this](const std::string& value) { OnEndEditInput(value); });
        _subscribed = true;
    }
    if (engine::GameObject* tips = _tipsGo.Get()) {
        tips->SetActive(false);
    }
}

// The field may already be gone, in which case there is nothing to remove. The flag is cleared
// either way, so a later Init subscribes again.
void UISetMasterName::Destroy() {
    if (_subscribed) {
        if (engine::ui::InputField* field = _inputField.Get()) {
            field->OnEndEdit.Remove(this);
        }
        _subscribed = false;
    }
}

// Time counts only while the tip is active, and unscaled, so the tip also goes away while the
// game's time scale is 0. With frames of 0.5 s the fifth one reaches 2.5 and hides it.
void UISetMasterName::Update() {
    engine::GameObject* tips = _tipsGo.Get();
    if (tips == nullptr || !tips->ActiveSelf()) {
        return;
    }
    _tipShownFor += engine::Time::UnscaledDeltaTime();
    if (_tipShownFor >= kTipSeconds) {
        tips->SetActive(false);
    }
}

// NameCheck works on UTF-16, hence the conversion on the way in and back again on the way out.
std::string UISetMasterName::FilterEmoji(std::string_view str) {
    return StringHelper::Utf16ToUtf8(NameCheck::FilterEmoji(StringHelper::Utf8ToUtf16(str)));
}

std::string UISetMasterName::RestrictInputContentLength(std::string_view value, int length) {
    return StringHelper::Utf16ToUtf8(
        NameCheck::RestrictInputContentLength(StringHelper::Utf8ToUtf16(value), length));
}

bool UISetMasterName::IsContainedSensitiveWords(std::string_view value) {
    const SensitiveWordsDetectSys& sys = SensitiveWordsDetectSys::Instance();
    // The filter is tested first, so the word check is not asked before there is one; until then
    // the answer is false.
    return sys.Filter() != nullptr && sys.IsContainedSensitiveWords(value);
}

void UISetMasterName::OnEndEditInput(const std::string& value) {
    engine::ui::InputField* field = _inputField.Get();
    GameSys* game = GameSys::Instance();
    // Both are needed: the game gives the length limit and keeps the name, the field takes the
    // result back.
    if (field == nullptr || game == nullptr) {
        return;
    }
    // The vetting runs on exactly the text that would be stored: cleaned, then cut.
    const NameCheck::Result check = NameCheck::Check(value, game->MasterNameMaxLength());
    // Tested ahead of Accepted, so that leaving the field empty brings up no tip.
    if (check.Reason == "empty") {
        field->SetValueWithoutNotify("");  // the placeholder shows the current name again
        return;
    }
    if (!check.Accepted) {
        engine::Log().info("UISetMasterName: name refused ({})", check.Reason);
        ShowTips(Tr(RejectedTipId));
        field->SetValueWithoutNotify("");
        return;
    }
    // The field shows the text as it is stored, which can differ from what was typed. It is set
    // quietly so that this write raises no event of its own.
    field->SetValueWithoutNotify(check.Cleaned);
    SetNickName(check.Cleaned);
}

void UISetMasterName::ShowTips(const std::string& tipsContent) {
    if (engine::ui::Text* text = _tipsText.Get()) {
        text->Content = tipsContent;
    }
    if (engine::GameObject* tips = _tipsGo.Get()) {
        // Off and on again, so the tip's appearance starts over even while it shows.
        tips->SetActive(false);
        tips->SetActive(true);
        // Each refusal gets the full time: one that comes 2 s into an earlier tip keeps it up for
        // another 2.5 s.
        _tipShownFor = 0.0f;
    }
}

// Does no vetting of its own, so callers pass a name that has been through NameCheck::Check.
void UISetMasterName::SetNickName(const std::string& name) {
    GameSys* game = GameSys::Instance();
    if (game == nullptr) {
        return;
    }
    game->SetMasterName(name);
    if (engine::ui::InputField* field = _inputField.Get()) {
        if (engine::ui::Text* placeholder = field->Placeholder.Get()) {
            // Read back from the game instead of copied from the argument, so the placeholder
            // shows what the game really holds.
            placeholder->Content = game->MasterName();
        }
    }
}

}  // namespace game
