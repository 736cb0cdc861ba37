// The pause and settings menu of the start scene and the battle: Esc, the gamepad's Start
// button or a button on screen open it; it holds resume, the music and effects volumes with
// their on/off switches, the language, the interface scale, the colour-blind palette and, in a
// battle, the way back to the start scene. In a battle it stops scaled time while open and
// opens itself when the window loses focus or is minimised. The settings are stored when it
// closes.
#pragma once

#include <functional>

#include "engine/core/Handle.h"
#include "engine/scene/Component.h"

namespace engine {
class GameObject;
}
namespace engine::ui {
class Button;
class Slider;
class Text;
class Toggle;
}  // namespace engine::ui

namespace game {

struct PauseMenuOptions {
    // A battle: the menu stops scaled time while open, opens itself on focus loss and shows a
    // pause button and the way back.
    bool InBattle = false;
    // The battle's way back to the start scene (the end window's own).
    std::function<void()> BackToStart;
};

class PauseMenu : public engine::Component {
public:
    // The live menu of the scene, or nullptr.
    static PauseMenu* Instance() { return _instance.Get(); }
    // Builds the menu (closed) on a canvas above every screen, and in a battle the pause button.
    static PauseMenu* Build(PauseMenuOptions options);

    bool IsOpen() const { return _open; }
    // `byNavigation`: opened from keys or a gamepad, so the focus ring shows on resume.
    void Open(bool byNavigation);
    // Gives the frozen time back and stores the settings.
    void Close();
    void Toggle(bool byNavigation);
    void BackToStart();
    // Unavailable (a battle's end window is up): closes it, hides the pause button, and neither
    // keys nor focus loss open it.
    void SetAvailable(bool available);
    bool IsAvailable() const { return _available; }
    // Whether opening stopped scaled time (it was running), so closing starts it again.
    bool FrozeTime() const { return _frozeTime; }
    const PauseMenuOptions& Options() const { return _options; }

    void Awake() override;
    void Update() override;
    void OnApplicationFocus(bool focused) override;
    void OnApplicationPause(bool paused) override;
    void OnDestroy() override;

    // --- the view (named objects, so scripts and tests find them) ------------------------
    engine::Handle<engine::GameObject> _menuGo;    // dimmer and panel, active while open
    engine::Handle<engine::GameObject> _panelFit;  // scaled down when the window is small
    engine::Handle<engine::ui::Slider> _musicSlider;
    engine::Handle<engine::ui::Slider> _effectsSlider;
    engine::Handle<engine::ui::Slider> _scaleSlider;
    engine::Handle<engine::ui::Text> _musicValue;
    engine::Handle<engine::ui::Text> _effectsValue;
    engine::Handle<engine::ui::Text> _scaleValue;
    engine::Handle<engine::ui::Toggle> _chinese;
    engine::Handle<engine::ui::Toggle> _english;
    engine::Handle<engine::ui::Toggle> _systemLanguage;
    engine::Handle<engine::ui::Toggle> _colorBlind;
    engine::Handle<engine::ui::Toggle> _musicSwitch;
    engine::Handle<engine::ui::Toggle> _effectsSwitch;
    engine::Handle<engine::ui::Button> _resumeBtn;
    engine::Handle<engine::ui::Button> _backBtn;
    engine::Handle<engine::GameObject> _pauseBtn;  // battles only

private:
    void BuildView();
    void SyncControls();
    void ShowPercent(engine::ui::Text* label, float value);
    void OnMusicChanged(float value);
    void OnVolumeSwitched(engine::Handle<engine::ui::Slider> slider, bool on);
    static void ShowSwitch(engine::ui::Toggle* toggle, float volume);
    void OnEffectsChanged(float value);
    void OnScaleChanged(float value);
    enum class LanguageChoice { Chinese, English, System };
    void OnLanguageChosen(LanguageChoice choice);
    void OnColorBlindToggled(bool on);
    void ApplyScaleOnRelease();
    void FitPanel();
    void GiveTimeBack();

    static inline engine::Handle<PauseMenu> _instance;

    PauseMenuOptions _options;
    bool _open = false;
    bool _available = true;
    bool _syncing = false;  // controls set from the settings, not by the player
    bool _frozeTime = false;
    float _frozenScale = 1.0f;
    engine::Handle<engine::GameObject> _selectedBefore;
    bool _highlightBefore = false;
    double _lastEffectsPreview = -1.0;
};

}  // namespace game
