// The settings window on the recording audio backend: opening sets the controls quietly from
// the service, sliders and switches apply and store at once, switching on restores 0.5.
#include "game/ui/UISettingWnd.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/core/Engine.h"
#include "engine/prefs/PrefStore.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "game/ui/AudioService.h"
#include "game/ui/UIButton.h"
#include "game/ui/UIDelAccount.h"
#include "game/ui/UiFactory.h"

namespace game {
namespace {

// Closing the store drops whatever was not saved, so the value comes from the file. The fallback
// -1 lies outside the 0 to 1 volume range, so a key that was never written cannot pass for a
// stored 0.
float StoredOnDisk(const char* key) {
    engine::PrefStore::CloseDefault();  // what a killed process would leave
    return engine::PrefStore::Default().GetFloat(key, -1.0f);
}

// Fixture with a settings window over a live audio service. `_engine` is declared first, so it
// exists before the constructor body builds the scene and outlasts the destructor body.
class SettingsWindowTest : public ::testing::Test {
protected:
    SettingsWindowTest() {
        auto& prefs = engine::PrefStore::Default();
        // Both volumes must be stored before the service is created, because it takes them up
        // then. They differ so that a mix-up of sound and music would show.
        prefs.SetFloat(AudioService::SFXVolumeKey, 0.0f);
        prefs.SetFloat(AudioService::MusicVolumeKey, 0.8f);
        prefs.Save();
        _engine.Audio().SetBackend(std::make_unique<engine::NullAudioBackend>());
        _audio = AudioService::Create();
        _canvas = ui::MakeCanvas("TestCanvas", 0);
        engine::GameObject* slot = engine::GameObject::Create("Slot", _canvas);
        _wnd = UISettingWnd::Build(*_canvas, *slot);
        _engine.Step();
    }
    ~SettingsWindowTest() override {
        // Fetched anew, since StoredOnDisk closes and reopens the store during a test.
        auto& prefs = engine::PrefStore::Default();
        prefs.DeleteKey(AudioService::SFXVolumeKey);
        prefs.DeleteKey(AudioService::MusicVolumeKey);
        prefs.Save();
    }

    engine::Engine _engine;
    AudioService* _audio = nullptr;
    engine::GameObject* _canvas = nullptr;
    UISettingWnd* _wnd = nullptr;
};

TEST_F(SettingsWindowTest, OpeningShowsTheServiceWithoutWritingAnything) {
    EXPECT_FALSE(_wnd->IsOpen());
    int changes = 0;
    _wnd->_soundSlider.Get()->OnValueChanged.Add(this, [&changes](float) { ++changes; });
    _wnd->_soundToggle.Get()->OnValueChanged.Add(this, [&changes](bool) { ++changes; });
    // Put off quietly, so that finding it on after Open proves that the stored 0.8 set it.
    _wnd->_musicToggle.Get()->SetIsOnWithoutNotify(false);
    _wnd->Open();
    EXPECT_TRUE(_wnd->IsOpen());
    EXPECT_FLOAT_EQ(_wnd->_soundSlider.Get()->Value(), 0.0f);
    EXPECT_FALSE(_wnd->_soundToggle.Get()->IsOn());  // a stored 0 shows the switch off
    EXPECT_FLOAT_EQ(_wnd->_musicSlider.Get()->Value(), 0.8f);
    EXPECT_TRUE(_wnd->_musicToggle.Get()->IsOn());
    // Had opening raised the music switch's event, the service would have gone from 0.8 to 0.5,
    // the volume that switching on restores.
    EXPECT_EQ(changes, 0);
    EXPECT_FLOAT_EQ(_audio->SFXVolume(), 0.0f);
    EXPECT_FLOAT_EQ(_audio->MusicVolume(), 0.8f);
    // The account's entry sits in this window.
    EXPECT_TRUE(_wnd->_delAccount.Get()->_openBtn.Get()->GetGameObject().ActiveInHierarchy());
}

TEST_F(SettingsWindowTest, EveryChangeAppliesAndIsStoredAtOnce) {
    _wnd->Open();
    struct Case {
        const char* What;
        // A plain function pointer, so the lambdas below cannot capture; the window comes in as
        // the argument.
        void (*Act)(UISettingWnd&);
        float Music;
        float Sound;
    };
    // The rows build on each other: each expects both volumes as the earlier rows left them, so
    // music stays at 0.5 from "music on" to the end.
    const Case cases[] = {
        {"music slider", [](UISettingWnd& w) { w._musicSlider.Get()->SetValue(0.3f); }, 0.3f, 0.0f},
        {"music off", [](UISettingWnd& w) { w._musicToggle.Get()->SetIsOn(false); }, 0.0f, 0.0f},
        // On restores 0.5, not the 0.3 from before.
        {"music on", [](UISettingWnd& w) { w._musicToggle.Get()->SetIsOn(true); }, 0.5f, 0.0f},
        {"sound on", [](UISettingWnd& w) { w._soundToggle.Get()->SetIsOn(true); }, 0.5f, 0.5f},
        {"sound slider", [](UISettingWnd& w) { w._soundSlider.Get()->SetValue(0.9f); }, 0.5f, 0.9f},
    };
    for (const Case& c : cases) {
        c.Act(*_wnd);
        EXPECT_FLOAT_EQ(_audio->MusicVolume(), c.Music) << c.What;
        EXPECT_FLOAT_EQ(_audio->SFXVolume(), c.Sound) << c.What;
        // Read while the window is still open, so the change itself must have saved the value.
        EXPECT_FLOAT_EQ(StoredOnDisk(AudioService::MusicVolumeKey), c.Music) << c.What;
        EXPECT_FLOAT_EQ(StoredOnDisk(AudioService::SFXVolumeKey), c.Sound) << c.What;
    }
    // The controls do not follow each other while open; the next opening lines them up.
    EXPECT_FLOAT_EQ(_wnd->_musicSlider.Get()->Value(), 0.3f);
    _wnd->Close();
    _wnd->Open();
    EXPECT_FLOAT_EQ(_wnd->_musicSlider.Get()->Value(), 0.5f);
}

}  // namespace
}  // namespace game
