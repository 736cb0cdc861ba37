// Pause and settings menu: opening and closing, the time it freezes, the controls bound to the
// audio service, the string table and the display settings.
#include "game/ui/PauseMenu.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/input/Input.h"
#include "engine/prefs/PrefStore.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiLayout.h"
#include "engine/ui/Widgets.h"
#include "game/platform/SFGMonitor.h"
#include "game/ui/AudioService.h"
#include "game/ui/DisplaySettings.h"
#include "game/ui/LocalizedText.h"
#include "game/ui/SoundNames.h"
#include "game/ui/Strings.h"
#include "game/ui/UIAppear.h"
#include "game/ui/UiFactory.h"
#include "game/ui/UiTheme.h"

namespace game {

namespace {

// Builds the whole menu once, hidden, and from then on shows, refreshes and hides it. Open freezes
// a battle's time, remembers the selection and loads the controls with current values; Close gives
// these back and saves the preferences. In between, the controls hand changes to the audio
// service, the string table or the display settings, and _syncing keeps a refresh from being taken
// for a player's choice. The interface scale is the exception: Update polls the slider and applies
// the value after release. Controls are held as handles and resolved at each use.
constexpr int kMenuSortOrder = 30;
// Between the battle's screens (10) and its end window (20), which then covers it.
constexpr int kPauseButtonSortOrder = 15;

constexpr glm::vec2 kPanelSize{800.0f, 596.0f};
// Rows are 72 apart and 56 high, so 16 stay free between them. Row 4 runs from 104 + 4 * 72 = 392
// to 448, which leaves room in the 596-high panel for the 72-high buttons placed 28 from its
// bottom.
constexpr float kRowTop = 104.0f;
constexpr float kRowStep = 72.0f;
constexpr float kRowHeight = 56.0f;
constexpr float kLabelX = 44.0f;
constexpr float kControlX = 270.0f;
constexpr float kControlWidth = 400.0f;
// The volume rows: a shorter slider and, after it, the row's on/off switch.
constexpr float kVolumeSliderWidth = 290.0f;
// 270 + 290 + 20 = 580; with its width of 96 the switch ends at 676, 14 before the percentage at
// 690.
constexpr float kSwitchX = kControlX + kVolumeSliderWidth + 20.0f;
constexpr float kSwitchWidth = 96.0f;
// What a switch turned back on restores when the slider sat at zero.
constexpr float kSwitchedOnVolume = 0.5f;
constexpr float kValueX = 690.0f;
// Effects volume: a click now and then while the slider moves, so the player hears the level.
constexpr double kEffectsPreviewSeconds = 0.2;

// Rows are placed by their number alone, so two rows given the same number would overlap.
engine::GameObject* RowNode(engine::GameObject& panel, const std::string& name, int row) {
    engine::GameObject* node = engine::GameObject::Create(name, &panel);
    ui::Place(*node, {0.0f, 0.0f}, {kPanelSize.x, kRowHeight},
              {0.0f, kRowTop + kRowStep * static_cast<float>(row)});
    return node;
}

engine::ui::Text* RowLabel(engine::GameObject& row, const std::string& name,
                           const std::string& id) {
    engine::GameObject* node = engine::GameObject::Create(name, &row);
    // The width is 270 - 44 - 12 = 214, so the label stops 12 short of the control.
    ui::Place(*node, {0.0f, 0.5f}, {kControlX - kLabelX - 12.0f, kRowHeight}, {kLabelX, 0.0f});
    ui::LabelStyle style;
    style.Size = 26.0f;
    style.AlignX = engine::render::TextAlign::Start;
    // Created empty, because Localize fills in the text right away.
    engine::ui::Text* label = ui::MakeLabel(*node, name + "Text", "", style);
    Localize(*label, id);
    return label;
}

engine::ui::Text* ValueLabel(engine::GameObject& row, const std::string& name) {
    engine::GameObject* node = engine::GameObject::Create(name, &row);
    // 800 - 690 - 24 = 86 wide, which keeps 24 free at the panel's right edge.
    ui::Place(*node, {0.0f, 0.5f}, {kPanelSize.x - kValueX - 24.0f, kRowHeight}, {kValueX, 0.0f});
    ui::LabelStyle style;
    style.Size = 24.0f;
    style.Color = theme::kTextDim;
    style.AlignX = engine::render::TextAlign::Start;
    return ui::MakeLabel(*node, name + "Text", "", style);
}

void PlaceInRow(engine::GameObject& control, float x, float width, float height) {
    ui::Place(control, {0.0f, 0.5f}, {width, height}, {x, 0.0f});
}

// At the default width of 400 the slider ends at 670, 20 before the value label; rows with a
// switch pass a smaller width to make room for it.
engine::ui::Slider* RowSlider(engine::GameObject& row, const std::string& name,
                              float width = kControlWidth) {
    engine::ui::Slider* slider = engine::ui::CreateSlider(&row, name, {width, 40.0f});
    PlaceInRow(slider->GetGameObject(), kControlX, width, 40.0f);
    return slider;
}

engine::ui::Toggle* RowToggle(engine::GameObject& row, const std::string& name, float x,
                              float width) {
    engine::ui::Toggle* toggle = engine::ui::CreateToggle(&row, name, "", {width, 40.0f});
    PlaceInRow(toggle->GetGameObject(), x, width, 40.0f);
    // The toggle is created with an empty caption; this is the same text child that ToggleLabel
    // finds later for Localize.
    if (auto* label = toggle->GetGameObject().GetComponentInChildren<engine::ui::Text>()) {
        label->FontSize = 22.0f;
        label->BestFit = true;
        label->OutlineWidth = theme::kOutlineWidth;
        label->OutlineColor = theme::kOutline;
    }
    return toggle;
}

// The toggle needs a text child, since BuildView dereferences the answer.
engine::ui::Text* ToggleLabel(engine::ui::Toggle& toggle) {
    return toggle.GetGameObject().GetComponentInChildren<engine::ui::Text>();
}

// The two bars of a pause sign on a round button.
engine::GameObject* BuildPauseButton(engine::GameObject& canvas) {
    engine::GameObject* slot = engine::GameObject::Create("PauseBtnSlot", &canvas);
    ui::Place(*slot, {0.0f, 0.0f}, {68.0f, 68.0f}, {20.0f, 16.0f});
    engine::ui::Button* button = ui::MakeButton(*slot, "PauseBtn", "", theme::kPanel);
    engine::GameObject& go = button->GetGameObject();
    engine::ui::RectOf(go).Stretch();
    if (auto* image = go.GetComponent<engine::ui::Image>()) {
        // Half of the 68-wide slot the button fills, which turns the square into a circle.
        image->CornerRadius = 34.0f;
    }
    // Arrow keys steer in a battle: navigation never lands on it, so Space cannot press it.
    button->Nav.Mode = engine::ui::NavigationMode::None;
    // Bars 10 wide centred at -9 and 9 cover -14 to -4 and 4 to 14, with a gap of 8 between them.
    for (float x : {-9.0f, 9.0f}) {
        engine::GameObject* bar = engine::GameObject::Create("PauseBtnBar", &go);
        ui::Place(*bar, {0.5f, 0.5f}, {10.0f, 30.0f}, {x, 0.0f});
        auto* image = bar->AddComponent<engine::ui::Image>();
        image->Color = theme::kWhite;
        image->CornerRadius = 3.0f;
        // The bars lie over the button, so they must let the pointer through to it.
        image->RaycastTarget = false;
    }
    return &go;
}

}  // namespace

PauseMenu* PauseMenu::Build(PauseMenuOptions options) {
    engine::GameObject* root = engine::GameObject::Create("PauseMenu");
    auto* menu = root->AddComponent<PauseMenu>();
    // The options are stored after AddComponent and before BuildView, which reads them to choose
    // the pause button, the texts and the way back. Awake must not depend on them.
    menu->_options = std::move(options);
    menu->BuildView();
    return menu;
}

void PauseMenu::Awake() {
    _instance = this;
}

void PauseMenu::BuildView() {
    engine::GameObject& root = GetGameObject();
    // The click and language handlers capture this handle and resolve it when they run, so one
    // that fires after the menu is gone does nothing.
    const engine::Handle<PauseMenu> self(this);
    if (_options.InBattle) {
        engine::GameObject* buttonCanvas =
            ui::MakeCanvas("PauseButtonCanvas", kPauseButtonSortOrder, &root);
        engine::GameObject* button = BuildPauseButton(*buttonCanvas);
        button->GetComponent<engine::ui::Button>()->OnClick.Add(this, [self] {
            if (PauseMenu* m = self.Get()) {
                m->Open(false);
            }
        });
        _pauseBtn = button;
    }

    engine::GameObject* canvas = ui::MakeCanvas("PauseCanvas", kMenuSortOrder, &root);
    engine::GameObject* menu = ui::MakeNode(*canvas, "PauseMenuWindow");
    menu->AddComponent<UIAppear>()->Kind = UIAppear::Style::FadeIn;
    menu->GetComponent<UIAppear>()->Duration = 0.15f;
    // The dimmer takes every pointer: nothing under the menu reacts while it is open.
    ui::MakePanel(*menu, "PauseDimmer", theme::kDimmer, 0.0f, false);
    // FitPanel scales this outer node while the opening pop runs on the panel inside it, so
    // neither overwrites the other's scale.
    engine::GameObject* fit = engine::GameObject::Create("PausePanelFit", menu);
    ui::Place(*fit, {0.5f, 0.5f}, kPanelSize);
    engine::GameObject* panel = engine::GameObject::Create("PausePanel", fit);
    engine::ui::RectOf(*panel).Stretch();
    auto* pop = panel->AddComponent<UIAppear>();
    pop->Kind = UIAppear::Style::Pop;
    pop->StartScale = 0.92f;
    pop->Duration = 0.22f;
    ui::MakePanel(*panel, "PausePanelBg", theme::kPanelSolid, theme::kPanelRadius, true);

    engine::GameObject* title = engine::GameObject::Create("PauseTitle", panel);
    ui::Place(*title, {0.5f, 0.0f}, {kPanelSize.x - 80.0f, 60.0f}, {0.0f, 26.0f});
    ui::LabelStyle titleStyle;
    titleStyle.Size = theme::kTextTitle;
    titleStyle.Color = theme::kMasterYellow;
    titleStyle.Outline = 3.0f;
    Localize(*ui::MakeLabel(*title, "PauseTitleText", "", titleStyle),
             _options.InBattle ? "Pause.Title" : "Settings.Title");

    // Volumes.
    engine::GameObject* music = RowNode(*panel, "MusicRow", 0);
    RowLabel(*music, "MusicLabel", "Settings.Music");
    engine::ui::Slider* musicSlider = RowSlider(*music, "MusicSlider", kVolumeSliderWidth);
    musicSlider->OnValueChanged.Add(this, &PauseMenu::OnMusicChanged);
    _musicSlider = musicSlider;
    _musicValue = ValueLabel(*music, "MusicValue");

    engine::GameObject* effects = RowNode(*panel, "EffectsRow", 1);
    RowLabel(*effects, "EffectsLabel", "Settings.Effects");
    engine::ui::Slider* effectsSlider = RowSlider(*effects, "EffectsSlider", kVolumeSliderWidth);
    effectsSlider->OnValueChanged.Add(this, &PauseMenu::OnEffectsChanged);
    _effectsSlider = effectsSlider;
    _effectsValue = ValueLabel(*effects, "EffectsValue");

    // On/off switches: off is a volume of zero, on brings a silent row back to a middle level.
    engine::ui::Toggle* musicSwitch = RowToggle(*music, "MusicToggle", kSwitchX, kSwitchWidth);
    Localize(*ToggleLabel(*musicSwitch), "Settings.On");
    musicSwitch->OnValueChanged.Add(this, [this](bool on) { OnVolumeSwitched(_musicSlider, on); });
    _musicSwitch = musicSwitch;
    engine::ui::Toggle* effectsSwitch =
        RowToggle(*effects, "EffectsToggle", kSwitchX, kSwitchWidth);
    Localize(*ToggleLabel(*effectsSwitch), "Settings.On");
    effectsSwitch->OnValueChanged.Add(this,
                                      [this](bool on) { OnVolumeSwitched(_effectsSlider, on); });
    _effectsSwitch = effectsSwitch;

    // Language: each name in its own language, so a player who cannot read the current one
    // still finds theirs.
    engine::GameObject* language = RowNode(*panel, "LanguageRow", 2);
    RowLabel(*language, "LanguageLabel", "Settings.Language");
    auto* group = language->AddComponent<engine::ui::ToggleGroup>();
    engine::ui::Toggle* chinese = RowToggle(*language, "LanguageChinese", kControlX, 112.0f);
    Localize(*ToggleLabel(*chinese), "Settings.LanguageChinese");
    engine::ui::Toggle* english =
        RowToggle(*language, "LanguageEnglish", kControlX + 122.0f, 140.0f);
    Localize(*ToggleLabel(*english), "Settings.LanguageEnglish");
    // The three choices span 270 to 382, 392 to 532 and 542 to 776: gaps of 10, and 24 left at the
    // panel's edge. Changing one width means moving its neighbours.
    engine::ui::Toggle* system = RowToggle(*language, "LanguageSystem", kControlX + 272.0f,
                                           kPanelSize.x - kControlX - 296.0f);
    Localize(*ToggleLabel(*system), "Settings.LanguageSystem");
    const std::pair<engine::ui::Toggle*, LanguageChoice> choices[] = {
        {chinese, LanguageChoice::Chinese},
        {english, LanguageChoice::English},
        {system, LanguageChoice::System}};
    for (const auto& [toggle, choice] : choices) {
        toggle->SetGroup(group);
        // Choosing one toggle of the group also switches the previous one off, so a handler acts
        // just on `on`; otherwise one click would report two choices.
        toggle->OnValueChanged.Add(this, [self, choice = choice](bool on) {
            if (PauseMenu* m = self.Get(); m != nullptr && on) {
                m->OnLanguageChosen(choice);
            }
        });
    }
    _chinese = chinese;
    _english = english;
    _systemLanguage = system;

    // Interface size: applied when the slider is let go, so the layout does not move under
    // the finger that drags it.
    engine::GameObject* scale = RowNode(*panel, "UiScaleRow", 3);
    RowLabel(*scale, "UiScaleLabel", "Settings.UiScale");
    engine::ui::Slider* scaleSlider = RowSlider(*scale, "UiScaleSlider");
    // These are the limits and the step that the display settings clean values with, so a step
    // picked here is stored unchanged.
    scaleSlider->Min = DisplaySettings::kMinUiScale;
    scaleSlider->Max = DisplaySettings::kMaxUiScale;
    scaleSlider->StepSize = DisplaySettings::kUiScaleStep;
    scaleSlider->OnValueChanged.Add(this, &PauseMenu::OnScaleChanged);
    _scaleSlider = scaleSlider;
    _scaleValue = ValueLabel(*scale, "UiScaleValue");

    engine::GameObject* palette = RowNode(*panel, "PaletteRow", 4);
    RowLabel(*palette, "PaletteLabel", "Settings.Palette");
    engine::ui::Toggle* colorBlind =
        RowToggle(*palette, "ColorBlindToggle", kControlX, kPanelSize.x - kControlX - 24.0f);
    Localize(*ToggleLabel(*colorBlind), "Settings.ColorBlind");
    colorBlind->OnValueChanged.Add(this, &PauseMenu::OnColorBlindToggled);
    _colorBlind = colorBlind;

    // Resume (or close) and, in a battle, the way back.
    engine::GameObject* buttons = engine::GameObject::Create("PauseButtons", panel);
    ui::Place(*buttons, {0.5f, 1.0f}, {kPanelSize.x - 80.0f, 72.0f}, {0.0f, -28.0f});
    // An empty callback means there is no way back: the second button is left out and the resume
    // button moves from the right edge to the centre. With both, two buttons of 320 in the
    // 720-wide strip leave 80 between them.
    const bool withBack = static_cast<bool>(_options.BackToStart);
    engine::GameObject* resumeSlot = engine::GameObject::Create("ResumeBtnSlot", buttons);
    ui::Place(*resumeSlot, {withBack ? 1.0f : 0.5f, 0.5f}, {320.0f, 72.0f});
    engine::ui::Button* resume =
        ui::MakeButton(*resumeSlot, "ResumeBtn", "", theme::kButtonPrimary, theme::kTextButton);
    engine::ui::RectOf(resume->GetGameObject()).Stretch();
    Localize(*resume->GetGameObject().GetComponentInChildren<engine::ui::Text>(),
             _options.InBattle ? "Pause.Resume" : "Pause.Close");
    resume->OnClick.Add(this, [self] {
        if (PauseMenu* m = self.Get()) {
            m->Close();
        }
    });
    _resumeBtn = resume;
    if (withBack) {
        engine::GameObject* backSlot = engine::GameObject::Create("BackToStartBtnSlot", buttons);
        ui::Place(*backSlot, {0.0f, 0.5f}, {320.0f, 72.0f});
        engine::ui::Button* back = ui::MakeButton(*backSlot, "BackToStartBtn", "",
                                                  theme::kButtonQuiet, theme::kTextButton);
        engine::ui::RectOf(back->GetGameObject()).Stretch();
        Localize(*back->GetGameObject().GetComponentInChildren<engine::ui::Text>(),
                 "Pause.BackToStart");
        back->OnClick.Add(this, [self] {
            if (PauseMenu* m = self.Get()) {
                m->BackToStart();
            }
        });
        _backBtn = back;
    }

    // Sliders and toggles in the game's colours.
    for (engine::ui::Slider* s : {musicSlider, effectsSlider, scaleSlider}) {
        if (engine::ui::RectTransform* fill = s->FillRect.Get()) {
            if (auto* image = fill->GetGameObject().GetComponent<engine::ui::Image>()) {
                image->Color = theme::kButtonPrimary;
            }
        }
    }
    for (engine::ui::Toggle* t :
         {chinese, english, system, colorBlind, musicSwitch, effectsSwitch}) {
        if (engine::ui::Graphic* mark = t->Checkmark.Get()) {
            mark->Color = theme::kButtonPrimary;
        }
    }

    _menuGo = menu;
    _panelFit = fit;
    menu->SetActive(false);
}

void PauseMenu::Open(bool byNavigation) {
    // A second call while open must change nothing: it would record the menu's own button as the
    // earlier selection, and Close could no longer return to the right one.
    if (_open || !_available) {
        return;
    }
    _open = true;
    if (_options.InBattle) {
        const float scale = engine::Time::TimeScale();
        // Time already held at 0 (a clock guard) is not the menu's to give back.
        if (scale > 0.0f) {
            // Kept for GiveTimeBack: a battle running at 2 gets 2 back. If an earlier close is
            // still waiting to give time back, the scale reads 0 here, this block is skipped and
            // the older value survives.
            _frozenScale = scale;
            _frozeTime = true;
            engine::Time::SetTimeScale(0.0f);
        }
    }
    engine::ui::EventSystem& events = engine::ui::EventSystem::Current();
    // Read before the selection moves to the resume button below, so Close can return the player
    // to the same control with the same highlight.
    _selectedBefore = events.SelectedObject();
    _highlightBefore = events.NavigationHighlight();
    // Volumes or display choices may have changed since the last opening. Refreshing them while
    // the menu is still hidden means no old value is shown.
    SyncControls();
    if (engine::GameObject* menu = _menuGo.Get()) {
        menu->SetActive(true);
    }
    if (engine::GameObject* button = _pauseBtn.Get()) {
        button->SetActive(false);
    }
    // Fitted here as well as in Update, so the panel does not first appear too large for the
    // window.
    FitPanel();
    if (engine::ui::Button* resume = _resumeBtn.Get()) {
        // The highlight depends on how the menu was opened: Escape and the pad's Start button pass
        // true, while the pause button and a lost focus pass false.
        events.SetSelectedObject(&resume->GetGameObject(), byNavigation);
    }
}

void PauseMenu::Close() {
    if (!_open) {
        return;
    }
    _open = false;
    // Picks up a scale that Update has not applied yet. It has to run before the save below, or
    // that scale would miss it. While the slider is still held nothing is applied.
    ApplyScaleOnRelease();
    if (engine::GameObject* menu = _menuGo.Get()) {
        menu->SetActive(false);
    }
    if (engine::GameObject* button = _pauseBtn.Get()) {
        button->SetActive(true);
    }
    GiveTimeBack();
    // Kept at once, so a process killed later still has them.
    if (AudioService* audio = AudioService::Instance()) {
        audio->OnSettingsClosed();
    }
    // The display settings have so far just set their values in the store. This save keeps them
    // even when no audio service exists to save the store.
    engine::PrefStore::Default().Save();
    engine::GameObject* before = _selectedBefore.Get();
    // An object that was destroyed or hidden in the meantime cannot take the selection back; then
    // nothing is selected.
    engine::ui::EventSystem::Current().SetSelectedObject(
        before != nullptr && before->ActiveInHierarchy() ? before : nullptr, _highlightBefore);
    _selectedBefore = {};
}

void PauseMenu::Toggle(bool byNavigation) {
    if (_open) {
        Close();
    } else {
        Open(byNavigation);
    }
}

void PauseMenu::SetAvailable(bool available) {
    _available = available;
    if (!available) {
        Close();
    }
    if (engine::GameObject* button = _pauseBtn.Get()) {
        // Has to follow Close, which switches the pause button on; this line hides it again when
        // the menu is unavailable. Made available while open, the menu keeps the button hidden.
        button->SetActive(available && !_open);
    }
}

void PauseMenu::BackToStart() {
    // Closing comes first, so the settings are saved and the time scale is dealt with before the
    // callback runs.
    Close();
    if (_options.BackToStart) {
        _options.BackToStart();
    }
}

// Reached from Close, Update and OnDestroy. _frozeTime records that the menu still owes a scale:
// it makes repeated calls do nothing, and it stays set while the guard holds time, which is why
// Update tries again.
void PauseMenu::GiveTimeBack() {
    if (!_frozeTime) {
        return;
    }
    // The connectivity guard froze time while the menu was open, so it will give back the 0 it
    // found; the menu's own scale comes back once the guard has let go (see Update).
    if (const SFGMonitor* guard = SFGMonitor::Existing(); guard != nullptr && guard->IsFrozen()) {
        return;
    }
    // The debt ends here whether or not the scale is restored. Example: the battle ran at 1 and
    // the menu set 0; if other code has set 0.5 since, 0.5 stays and the kept 1 is dropped.
    _frozeTime = false;
    // Someone else who set another scale meanwhile keeps theirs.
    if (engine::Time::TimeScale() == 0.0f) {
        engine::Time::SetTimeScale(_frozenScale);
    }
}

void PauseMenu::Update() {
    if (!_open && _frozeTime) {
        GiveTimeBack();  // held back while the connectivity guard held the time
    }
    engine::ui::EventSystem& events = engine::ui::EventSystem::Current();
    // The keys then belong to whatever captured them, so Escape must not toggle the menu.
    if (events.KeyboardCaptured()) {
        return;
    }
    const engine::InputState& input = engine::CurrentInput();
    if (_available &&
        (input.KeyPressed(engine::Key::Escape) || input.PadPressed(engine::PadButton::Start))) {
        Toggle(true);
        // One press does one thing per frame: after a toggle, the steps below must not act on the
        // menu's new state.
        return;
    }
    if (!_open) {
        return;
    }
    // Reached just while the menu is open, so B closes it but does not open it, unlike Start.
    if (input.PadPressed(engine::PadButton::B)) {
        Close();
        return;
    }
    // Polled each frame, since no release handler is bound. A change made by keys or pad, with no
    // pointer down, is applied here too.
    ApplyScaleOnRelease();
    FitPanel();
}

void PauseMenu::OnApplicationFocus(bool focused) {
    // Regaining focus does not close the menu, so the battle stays paused until the player resumes
    // it.
    if (!focused && _options.InBattle) {
        Open(false);
    }
}

void PauseMenu::OnApplicationPause(bool paused) {
    // One switch away from the game may report both a lost focus and a pause; Open ignores the
    // second call.
    if (paused && _options.InBattle) {
        Open(false);
    }
}

void PauseMenu::OnDestroy() {
    // A scene load while open (the way back) must not leave the next scene frozen.
    GiveTimeBack();
    // A newer menu may have registered itself in Awake before this one is destroyed, and its entry
    // must stay.
    if (_instance.Get() == this) {
        _instance = {};
    }
}

void PauseMenu::SyncControls() {
    // The controls are set below without notifying; the flag additionally makes the handlers
    // ignore any change that reaches them during the refresh.
    _syncing = true;
    const AudioService* audio = AudioService::Instance();
    // Without a service the rows show the default volumes, and moving a slider changes no volume.
    const float music = audio != nullptr ? audio->MusicVolume() : AudioService::DefaultMusicVolume;
    const float effects = audio != nullptr ? audio->SFXVolume() : AudioService::DefaultSFXVolume;
    if (engine::ui::Slider* s = _musicSlider.Get()) {
        s->SetValueWithoutNotify(music);
    }
    ShowPercent(_musicValue.Get(), music);
    if (engine::ui::Slider* s = _effectsSlider.Get()) {
        s->SetValueWithoutNotify(effects);
    }
    ShowPercent(_effectsValue.Get(), effects);
    ShowSwitch(_musicSwitch.Get(), music);
    ShowSwitch(_effectsSwitch.Get(), effects);
    DisplaySettings& display = DisplaySettings::Instance();
    if (engine::ui::Slider* s = _scaleSlider.Get()) {
        s->SetValueWithoutNotify(display.UiScale());
    }
    ShowPercent(_scaleValue.Get(), display.UiScale());
    if (engine::ui::Toggle* t = _colorBlind.Get()) {
        t->SetIsOnWithoutNotify(display.ColorBlindPalette());
    }
    Strings& strings = Strings::Instance();
    // Following the system is asked first, because the current language is then also Chinese or
    // English and would mark the wrong toggle.
    engine::ui::Toggle* chosen = strings.FollowsSystem()                  ? _systemLanguage.Get()
                                 : strings.Current() == Language::Chinese ? _chinese.Get()
                                                                          : _english.Get();
    for (engine::ui::Toggle* t : {_chinese.Get(), _english.Get(), _systemLanguage.Get()}) {
        if (t != nullptr) {
            // The toggles not chosen are switched off here too, so at most one is left on.
            t->SetIsOnWithoutNotify(t == chosen);
        }
    }
    _syncing = false;
}

void PauseMenu::ShowPercent(engine::ui::Text* label, float value) {
    if (label == nullptr) {
        return;
    }
    // Rounds to the nearest whole percent, halves upward for these positive values: a scale of
    // 1.125 gives 112.5 and shows 113.
    const int percent = static_cast<int>(std::lround(value * 100.0f));
    // The number is captured, so a language change formats the last shown percentage again. The
    // next call replaces this function on the same label.
    Localize(*label, [percent] { return Strings::Instance().Format("Settings.Percent", percent); });
}

void PauseMenu::ShowSwitch(engine::ui::Toggle* toggle, float volume) {
    if (toggle != nullptr) {
        // Set silently: dragging a slider to zero turns the switch off without OnVolumeSwitched
        // answering by moving the slider again.
        toggle->SetIsOnWithoutNotify(volume > 0.0f);
    }
}

void PauseMenu::OnVolumeSwitched(engine::Handle<engine::ui::Slider> slider, bool on) {
    engine::ui::Slider* s = slider.Get();
    if (s == nullptr || _syncing) {
        return;
    }
    // The slider carries the change, so the service, the percentage and the preview follow it.
    if (!on) {
        // The old level is not remembered: switching off at 0.8 sets 0, and switching on again
        // gives 0.5. In the other branch a slider already above zero keeps its value.
        s->SetValue(0.0f);
    } else if (s->Value() <= 0.0f) {
        s->SetValue(kSwitchedOnVolume);
    }
}

void PauseMenu::OnMusicChanged(float value) {
    // The percentage and the switch follow the slider even during a refresh or without a service;
    // just the call to the service is guarded.
    ShowPercent(_musicValue.Get(), value);
    ShowSwitch(_musicSwitch.Get(), value);
    if (AudioService* audio = AudioService::Instance(); audio != nullptr && !_syncing) {
        // The service holds the new volume in memory; closing the menu is what stores it.
        audio->SetMusicVolume(value);
    }
}

void PauseMenu::OnEffectsChanged(float value) {
    ShowPercent(_effectsValue.Get(), value);
    ShowSwitch(_effectsSwitch.Get(), value);
    AudioService* audio = AudioService::Instance();
    if (audio == nullptr || _syncing) {
        return;
    }
    // Set before the preview click, so the click is heard at the new level.
    audio->SetSFXVolume(value);
    // Real time, because the menu holds the game's time scale at 0 during a battle.
    const double now = engine::Time::RealtimeSinceStartup();
    // A negative time means no click so far, so the first change is heard at once. After a click
    // at 10.0 a change at 10.1 stays silent and one at 10.25 clicks again.
    if (_lastEffectsPreview < 0.0 || now - _lastEffectsPreview >= kEffectsPreviewSeconds) {
        _lastEffectsPreview = now;
        audio->PlayUIAudio(sounds::kButtonClick);
    }
}

void PauseMenu::OnScaleChanged(float value) {
    // Shown as it will be stored: in whole steps.
    const float step = DisplaySettings::kUiScaleStep;
    // 1.3 is nearest to 10 steps of 0.125 and shows 125 percent. Just the label changes here;
    // ApplyScaleOnRelease stores the value.
    ShowPercent(_scaleValue.Get(), std::round(value / step) * step);
}

void PauseMenu::ApplyScaleOnRelease() {
    engine::ui::Slider* slider = _scaleSlider.Get();
    if (slider == nullptr || slider->IsPointerDown()) {
        return;
    }
    DisplaySettings& display = DisplaySettings::Instance();
    const float step = DisplaySettings::kUiScaleStep;
    const float wanted = std::round(slider->Value() / step) * step;
    // Keeps the call in every frame from writing the store again for an unchanged scale. Steps are
    // 0.125 apart, so this tolerance cannot hide a real change.
    if (std::abs(wanted - display.UiScale()) > 1e-4f) {
        display.SetUiScale(wanted);
    }
    // Puts the slider on the value the settings hold, so it does not rest between two steps. It is
    // silent, because the value is already stored.
    if (std::abs(slider->Value() - display.UiScale()) > 1e-4f) {
        slider->SetValueWithoutNotify(display.UiScale());
    }
}

void PauseMenu::OnLanguageChosen(LanguageChoice choice) {
    if (_syncing) {
        return;
    }
    // No label is touched here: each LocalizedText listens for the string table's language event
    // and refreshes itself.
    Strings& strings = Strings::Instance();
    switch (choice) {
        case LanguageChoice::Chinese:
            strings.SetLanguage(Language::Chinese);
            break;
        case LanguageChoice::English:
            strings.SetLanguage(Language::English);
            break;
        case LanguageChoice::System:
            strings.FollowSystem();
            break;
    }
}

void PauseMenu::OnColorBlindToggled(bool on) {
    if (!_syncing) {
        DisplaySettings::Instance().SetColorBlindPalette(on);
    }
}

void PauseMenu::FitPanel() {
    engine::GameObject* fit = _panelFit.Get();
    if (fit == nullptr) {
        return;
    }
    const engine::ui::Canvas* canvas = engine::ui::RootCanvasOf(*fit);
    if (canvas == nullptr) {
        return;
    }
    // A large interface scale on a small window leaves less room than the panel needs.
    const glm::vec2 room = canvas->LogicalSize(engine::ui::CurrentViewport()) - glm::vec2(32.0f);
    // With no room left after the margin of 32, the scale would be zero or negative and collapse
    // or mirror the panel, so the last scale stays.
    if (room.x <= 0.0f || room.y <= 0.0f) {
        return;
    }
    // The tighter side decides, and the 1 keeps the panel from growing. Room of 600 by 500 gives
    // min(1, 0.75, 0.839) = 0.75, so the panel becomes 600 by 447.
    const float s = std::min({1.0f, room.x / kPanelSize.x, room.y / kPanelSize.y});
    // Both axes share one scale, so x stands for both. The check spares the transform a write in
    // each frame where nothing changed.
    if (fit->GetTransform().LocalScale().x != s) {
        fit->GetTransform().SetLocalScale(glm::vec3(s, s, 1.0f));
    }
}

}  // namespace game
