// Settings window: controls set quietly on open, every change applied and stored at once.
#include "game/ui/UISettingWnd.h"

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/Widgets.h"
#include "game/ui/AudioService.h"
#include "game/ui/Strings.h"
#include "game/ui/UIDelAccount.h"
#include "game/ui/UiFactory.h"
#include "game/ui/UiTheme.h"

namespace game {

namespace {

// Builds the settings window and ties its volume controls to the audio service. Build lays out the
// rows and buttons and fills the handles, and Init subscribes to them. From then on a slider or
// switch event ends in SetSFXVolume or SetMusicVolume, which sets the service and has it stored.
// Values travel the other way in Open, which copies the service's volumes into the controls
// without raising events. Each handle is tested before use, so a missing service or control just
// drops the step that needs it.
struct VolumeRow {
    engine::ui::Slider* Slider = nullptr;
    engine::ui::Toggle* Toggle = nullptr;
};

// One row: caption on the left, the slider, the on/off switch on the right.
VolumeRow MakeVolumeRow(engine::GameObject& panel, const std::string& name,
                        const std::string& caption, float top) {
    // The name is the prefix of every object in the row: "Music" gives MusicRow, MusicCaption,
    // MusicSlider and MusicToggle, which keeps the two rows' objects apart.
    engine::GameObject* row = engine::GameObject::Create(name + "Row", &panel);
    ui::Place(*row, {0.5f, 0.0f}, {520.0f, 56.0f}, {0.0f, top});
    engine::GameObject* label = engine::GameObject::Create(name + "Caption", row);
    ui::Place(*label, {0.0f, 0.5f}, {110.0f, 44.0f});
    ui::LabelStyle style;
    style.Size = theme::kTextBody;
    style.AlignX = engine::render::TextAlign::Start;
    ui::MakeLabel(*label, name + "CaptionText", caption, style);
    VolumeRow out;
    out.Slider = engine::ui::CreateSlider(row, name + "Slider", {280.0f, 32.0f});
    // The caption is 110 wide and the slider runs from 118 to 398 of the row's 520, which leaves
    // 122 for the 100-wide switch.
    engine::ui::RectOf(out.Slider->GetGameObject())
        .Place({0.0f, 0.5f}, {280.0f, 32.0f}, {118.0f, 0.0f});
    out.Toggle = engine::ui::CreateToggle(row, name + "Toggle", Tr("Settings.On"), {100.0f, 40.0f});
    engine::ui::RectOf(out.Toggle->GetGameObject()).Place({1.0f, 0.5f}, {100.0f, 40.0f});
    return out;
}

}  // namespace

UISettingWnd* UISettingWnd::Build(engine::GameObject& canvas, engine::GameObject& buttonSlot) {
    // The component sits on this outer node, not on the window that Open and Close switch, so
    // hiding the window does not deactivate the component's own object.
    engine::GameObject* root = ui::MakeNode(canvas, "UISettingWnd");
    auto* wnd = root->AddComponent<UISettingWnd>();

    // The button goes into the caller's slot and not under the window, so closing the window does
    // not hide it.
    engine::ui::Button* open = ui::MakeButton(buttonSlot, "SettingOpenBtn", Tr("Settings.Open"),
                                              theme::kButtonQuiet, theme::kTextBody);
    engine::ui::RectOf(open->GetGameObject()).Stretch();
    wnd->_openBtn = open;

    engine::GameObject* panel = ui::MakeModal(*root, "SettingWnd", {600.0f, 340.0f});
    // MakeModal returns the inner panel. Its parent is the modal's root, which also holds the
    // dimmer, so switching that one object shows or hides both.
    wnd->_wndGo = &panel->GetTransform().Parent()->GetGameObject();

    engine::GameObject* title = engine::GameObject::Create("SettingTitle", panel);
    ui::Place(*title, {0.5f, 0.0f}, {520.0f, 60.0f}, {0.0f, 18.0f});
    ui::LabelStyle titleStyle;
    titleStyle.Size = theme::kTextTitle;
    titleStyle.Color = theme::kMasterYellow;
    titleStyle.Outline = 3.0f;
    ui::MakeLabel(*title, "SettingTitleText", Tr("Settings.Title"), titleStyle);

    // Rows are 56 tall and start at 100 and 170, which leaves 14 between them.
    const VolumeRow music = MakeVolumeRow(*panel, "Music", Tr("Settings.Music"), 100.0f);
    const VolumeRow sound = MakeVolumeRow(*panel, "Sound", Tr("Settings.Sound"), 170.0f);
    wnd->_musicSlider = music.Slider;
    wnd->_musicToggle = music.Toggle;
    wnd->_soundSlider = sound.Slider;
    wnd->_soundToggle = sound.Toggle;

    engine::GameObject* close = engine::GameObject::Create("SettingCloseSlot", panel);
    // The two bottom slots are 220 wide and shifted 130 either way from the middle: 260 from
    // centre to centre, so a gap of 40.
    ui::Place(*close, {0.5f, 1.0f}, {220.0f, 64.0f}, {130.0f, -28.0f});
    engine::ui::Button* closeBtn =
        ui::MakeButton(*close, "SettingCloseBtn", Tr("Settings.Close"), theme::kButtonPrimary);
    engine::ui::RectOf(closeBtn->GetGameObject()).Stretch();
    wnd->_closeBtn = closeBtn;

    // The account's way out sits in the settings, apart from the everyday controls.
    engine::GameObject* del = engine::GameObject::Create("DelAccountSlot", panel);
    ui::Place(*del, {0.5f, 1.0f}, {220.0f, 64.0f}, {-130.0f, -28.0f});
    // The account screen is built on the canvas, beside this window; only its open button's slot
    // belongs to this panel.
    wnd->_delAccount = UIDelAccount::Build(canvas, *del);
    return wnd;
}

void UISettingWnd::Start() {
    Init(AudioService::Instance());
}

// The service is replaced on each call, while the listeners are added once. With a null service
// the window still opens and closes, but its controls change no volume.
void UISettingWnd::Init(AudioService* audioService) {
    _audioService = audioService;
    if (!_subscribed) {
        if (auto* b = _openBtn.Get()) {
            b->OnClick.Add(this, [this] { OnClickOpenBtn(); });
        }
        if (auto* b = _closeBtn.Get()) {
            b->OnClick.Add(this, [this] { OnClickCloseBtn(); });
        }
        if (auto* s = _soundSlider.Get()) {
            s->OnValueChanged.Add(this, [this](float v) { OnSoundValueChanged(v); });
        }
        if (auto* s = _musicSlider.Get()) {
            s->OnValueChanged.Add(this, [this](float v) { OnMusicValueChanged(v); });
        }
        if (auto* t = _soundToggle.Get()) {
            t->OnValueChanged.Add(this, [this](bool on) { OnSoundToggleValueChanged(on); });
        }
        if (auto* t = _musicToggle.Get()) {
            t->OnValueChanged.Add(this, [this](bool on) { OnMusicToggleValueChanged(on); });
        }
        // Set even when some handles were empty. A control assigned afterwards is picked up only
        // if Destroy runs before the next Init.
        _subscribed = true;
    }
    if (engine::GameObject* wnd = _wndGo.Get()) {
        wnd->SetActive(false);  // closed at start; nothing to store yet
    }
}

// Undoes Init by the same key, this, for whichever controls still exist, and leaves the component
// ready for another Init.
void UISettingWnd::Destroy() {
    if (_subscribed) {
        if (auto* b = _openBtn.Get()) {
            b->OnClick.Remove(this);
        }
        if (auto* b = _closeBtn.Get()) {
            b->OnClick.Remove(this);
        }
        if (auto* s = _soundSlider.Get()) {
            s->OnValueChanged.Remove(this);
        }
        if (auto* s = _musicSlider.Get()) {
            s->OnValueChanged.Remove(this);
        }
        if (auto* t = _soundToggle.Get()) {
            t->OnValueChanged.Remove(this);
        }
        if (auto* t = _musicToggle.Get()) {
            t->OnValueChanged.Remove(this);
        }
        _subscribed = false;
    }
    // With the service let go, a late call to a volume handler finds none and does nothing.
    _audioService = {};
}

// A window that no longer exists counts as closed. Only the window's own active flag is read, not
// those of its parents.
bool UISettingWnd::IsOpen() const {
    const engine::GameObject* wnd = _wndGo.Get();
    return wnd != nullptr && wnd->ActiveSelf();
}

// The controls are brought up to date before the window is activated, so it does not appear with
// old values. Without a service they keep what they last showed.
void UISettingWnd::Open() {
    AudioService* audio = _audioService.Get();
    if (audio != nullptr) {
        // Quietly: setting a control here must not write the volume it only shows.
        if (auto* s = _soundSlider.Get()) {
            s->SetValueWithoutNotify(audio->SFXVolume());
        }
        if (auto* s = _musicSlider.Get()) {
            s->SetValueWithoutNotify(audio->MusicVolume());
        }
        if (auto* t = _soundToggle.Get()) {
            // Any volume other than exactly 0 shows as on: 0.05 is on, 0 is off.
            t->SetIsOnWithoutNotify(audio->SFXVolume() != 0.0f);
        }
        if (auto* t = _musicToggle.Get()) {
            t->SetIsOnWithoutNotify(audio->MusicVolume() != 0.0f);
        }
    }
    // The account screen hides its entry until someone shows it: this window is that place.
    if (UIDelAccount* del = _delAccount.Get()) {
        del->ShowOpenBtn();
    }
    if (engine::GameObject* wnd = _wndGo.Get()) {
        wnd->SetActive(true);
    }
}

void UISettingWnd::Close() {
    // Read before the window is hidden, because afterwards IsOpen would be false. Thus closing an
    // already closed window does not tell the service again.
    const bool wasOpen = IsOpen();
    if (engine::GameObject* wnd = _wndGo.Get()) {
        wnd->SetActive(false);
    }
    if (AudioService* audio = _audioService.Get(); audio != nullptr && wasOpen) {
        audio->OnSettingsClosed();
    }
}

// Slider and switch both end here. The volume is set before Dump, so that what gets stored is the
// new value.
void UISettingWnd::SetSFXVolume(float value) {
    if (AudioService* audio = _audioService.Get()) {
        audio->SetSFXVolume(value);
        audio->Dump();  // kept even if the process is killed before the window closes
    }
}

void UISettingWnd::SetMusicVolume(float value) {
    if (AudioService* audio = _audioService.Get()) {
        audio->SetMusicVolume(value);
        audio->Dump();
    }
}

void UISettingWnd::OnSoundValueChanged(float value) {
    SetSFXVolume(value);
}

void UISettingWnd::OnMusicValueChanged(float value) {
    SetMusicVolume(value);
}

// The earlier volume is not kept: 0.8 switched off is stored as 0, and switching on again gives
// 0.5.
void UISettingWnd::OnSoundToggleValueChanged(bool isOn) {
    SetSFXVolume(isOn ? kSwitchedOnVolume : 0.0f);
}

void UISettingWnd::OnMusicToggleValueChanged(bool isOn) {
    SetMusicVolume(isOn ? kSwitchedOnVolume : 0.0f);
}

}  // namespace game
