// The settings window: a slider and an on/off switch for the music and for the sound effects,
// bound to the audio service. Opening it brings the controls in line with the service without
// raising their change events; each change applies and is stored at once.
#pragma once

#include "engine/core/Handle.h"
#include "engine/scene/Component.h"

namespace engine {
class GameObject;
}
namespace engine::ui {
class Button;
class Slider;
class Toggle;
}  // namespace engine::ui

namespace game {

class AudioService;
class UIDelAccount;

class UISettingWnd : public engine::Component {
public:
    // What a switch turned on restores, whatever the volume was before.
    static constexpr float kSwitchedOnVolume = 0.5f;

    // The open button ("SettingOpenBtn") in `buttonSlot` and the window ("SettingWnd", with
    // "SettingCloseBtn", the sliders and switches) over the whole of `canvas`.
    static UISettingWnd* Build(engine::GameObject& canvas, engine::GameObject& buttonSlot);

    engine::Handle<engine::ui::Button> _openBtn;
    engine::Handle<engine::ui::Button> _closeBtn;
    engine::Handle<engine::GameObject> _wndGo;
    engine::Handle<engine::ui::Slider> _soundSlider;
    engine::Handle<engine::ui::Slider> _musicSlider;
    engine::Handle<engine::ui::Toggle> _soundToggle;
    engine::Handle<engine::ui::Toggle> _musicToggle;
    // The account screen whose open button sits in this window (none: no such entry).
    engine::Handle<UIDelAccount> _delAccount;

    void Start() override;
    void OnDestroy() override { Destroy(); }

    void Init(AudioService* audioService);
    void Destroy();
    void Open();
    void Close();
    bool IsOpen() const;
    void OnClickOpenBtn() { Open(); }
    void OnClickCloseBtn() { Close(); }

    void OnSoundValueChanged(float value);
    void OnMusicValueChanged(float value);
    void OnSoundToggleValueChanged(bool isOn);
    void OnMusicToggleValueChanged(bool isOn);

private:
    void SetSFXVolume(float value);
    void SetMusicVolume(float value);

    engine::Handle<AudioService> _audioService;
    bool _subscribed = false;
};

}  // namespace game
