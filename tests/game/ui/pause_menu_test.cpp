// The pause and settings menu with the null renderer and the recording audio backend: keys and
// the gamepad open and close it, it stops and gives back scaled time, its controls drive the
// audio service, the string table and the display settings, and settings are kept at close.
#include "game/ui/PauseMenu.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/prefs/PrefStore.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiFixture.h"
#include "engine/ui/UiSystem.h"
#include "game/nettime/NTPMgr.h"
#include "game/platform/SFGMonitor.h"
#include "game/platform/ServiceSettings.h"
#include "game/ui/AudioService.h"
#include "game/ui/DisplaySettings.h"
#include "game/ui/Strings.h"
#include "support/NetPeers.h"

namespace game {
namespace {

using engine::InputEvent;
using engine::ui::uitest::UiFixture;

class PauseMenuTest : public UiFixture {
protected:
    PauseMenuTest() {
        Forget();
        engine.Audio().SetBackend(std::make_unique<engine::NullAudioBackend>());
        _audio = AudioService::Create();
    }
    ~PauseMenuTest() override {
        // The process's input outlives the test: no key left held or just pressed.
        engine::CurrentInput().ReleaseAll();
        engine::CurrentInput().BeginFrame();
        Forget();
    }
    static void Forget() {
        engine::PrefStore& prefs = engine::PrefStore::Default();
        prefs.DeleteKey(AudioService::MusicVolumeKey);
        prefs.DeleteKey(AudioService::SFXVolumeKey);
        prefs.Save();
        Strings::Instance().FollowSystem();
        DisplaySettings::Instance().SetUiScale(1.0f);
        DisplaySettings::Instance().SetColorBlindPalette(false);
    }

    PauseMenu* BuildInBattle() {
        PauseMenu* menu = PauseMenu::Build({.InBattle = true, .BackToStart = [this] { ++_backs; }});
        Frame();
        return menu;
    }
    // One frame whose events reach the game's key and pad reads as well as the interface.
    void Input(const std::vector<InputEvent>& events) {
        engine::InputState& current = engine::CurrentInput();
        current.BeginFrame();
        for (const InputEvent& e : events) {
            current.Apply(e);
        }
        Frame(events);
    }
    engine::render::RectPx Rect(const char* name) {
        const auto rect = engine::ui::ElementRectPx(name);
        EXPECT_TRUE(rect.has_value()) << name;
        return rect.value_or(engine::render::RectPx{});
    }
    glm::vec2 Centre(const char* name) {
        const auto r = Rect(name);
        return {r.X + r.W * 0.5f, r.Y + r.H * 0.5f};
    }
    // Drags a slider's handle to the given end of its track.
    void DragSliderTo(const char* name, float end) {
        const auto r = Rect(name);
        Drag(Centre(name), {r.X + (end > 0.5f ? r.W + 40.0f : -40.0f), r.Y + r.H * 0.5f});
    }
    void ClickNamed(const char* name) { Click(Centre(name)); }

    AudioService* _audio = nullptr;
    int _backs = 0;
    testpeers::ScriptedSntpPeer _silentTime{
        [](const std::vector<uint8_t>&) { return std::vector<uint8_t>{}; }};
};

TEST_F(PauseMenuTest, EscOrTheGamepadsStartStopsTimeAndTheSecondPressGivesItBack) {
    PauseMenu* menu = BuildInBattle();
    for (const auto& [down, up] :
         {std::pair{KeyDown(engine::Key::Escape), KeyUp(engine::Key::Escape)},
          std::pair{Pad(engine::PadButton::Start), Pad(engine::PadButton::Start, false)}}) {
        engine::Time::SetTimeScale(0.75f);
        Input({down});
        Input({up});
        EXPECT_TRUE(menu->IsOpen());
        EXPECT_EQ(engine::Time::TimeScale(), 0.0f);
        EXPECT_FALSE(menu->_pauseBtn.Get()->ActiveInHierarchy());
        Input({down});
        Input({up});
        EXPECT_FALSE(menu->IsOpen());
        EXPECT_EQ(engine::Time::TimeScale(), 0.75f);
        EXPECT_TRUE(menu->_pauseBtn.Get()->ActiveInHierarchy());
    }
    engine::Time::SetTimeScale(1.0f);
}

TEST_F(PauseMenuTest, TimeHeldAtZeroByAnotherStaysHeldAndALoadWhileOpenFreesTheNextScene) {
    PauseMenu* menu = BuildInBattle();
    engine::Time::SetTimeScale(0.0f);  // the connectivity guard's hold
    menu->Open(false);
    menu->Close();
    EXPECT_EQ(engine::Time::TimeScale(), 0.0f);

    engine::Time::SetTimeScale(1.0f);
    ClickNamed("PauseBtn");
    ASSERT_TRUE(menu->IsOpen());
    ClickNamed("BackToStartBtn");
    EXPECT_EQ(_backs, 1);
    EXPECT_FALSE(menu->IsOpen());
    EXPECT_EQ(engine::Time::TimeScale(), 1.0f);

    menu->Open(false);
    engine::Destroy(&menu->GetGameObject());
    Frame();
    EXPECT_EQ(engine::Time::TimeScale(), 1.0f);
}

// The connectivity guard freezes time while the menu is open: closing the menu leaves the
// guard's hold, and the menu's scale comes back once the guard lets go.
TEST_F(PauseMenuTest, AGuardThatFrozeTimeWhileTheMenuWasOpenKeepsItUntilItLetsGo) {
    ServiceSettings settings;
    settings.ClockGuard = true;
    ServiceSettings::SetCurrent(settings);
    NTPMgr::DestroyInstance();
    NetTimeSettings silence;  // no network time: nothing is ever asked of the network
    silence.NtpHost = "127.0.0.1";
    silence.NtpPort = _silentTime.Port();
    silence.NtpReceiveTimeoutMs = 50;
    NTPMgr::Instance().SetSettings(silence);
    GuardProbes offline;
    offline.Online = [] { return false; };
    offline.DeviceUnixSec = [] { return int64_t{0}; };
    SFGMonitor::SetDefaultProbes(offline);

    PauseMenu* menu = BuildInBattle();
    engine::Time::SetTimeScale(0.75f);
    menu->Open(false);
    SFGMonitor& guard = SFGMonitor::Instance();
    guard.CheckSession(false);
    ASSERT_TRUE(guard.IsFrozen());
    menu->Close();
    Frame();
    EXPECT_EQ(engine::Time::TimeScale(), 0.0f);  // still offline

    engine::Destroy(&guard.GetGameObject());  // a guard that goes lets go too
    Frame();
    Frame();
    EXPECT_EQ(engine::Time::TimeScale(), 0.75f);

    engine::Time::SetTimeScale(1.0f);
    SFGMonitor::SetDefaultProbes({});
    NTPMgr::DestroyInstance();
    ServiceSettings::ResetCurrent();
}

TEST_F(PauseMenuTest, FocusLossPausesABattleOnlyWhileThereIsSomethingToPause) {
    PauseMenu* settings = PauseMenu::Build({});  // the start scene's settings
    settings->OnApplicationFocus(false);
    EXPECT_FALSE(settings->IsOpen());
    engine::Destroy(&settings->GetGameObject());
    Frame();

    PauseMenu* menu = BuildInBattle();
    menu->OnApplicationPause(true);
    EXPECT_TRUE(menu->IsOpen());
    // The end window is up: closed, no pause button, and neither keys nor focus open it.
    menu->SetAvailable(false);
    EXPECT_FALSE(menu->IsOpen());
    EXPECT_EQ(engine::Time::TimeScale(), 1.0f);
    Frame();
    EXPECT_FALSE(menu->_pauseBtn.Get()->ActiveInHierarchy());
    Input({KeyDown(engine::Key::Escape)});
    menu->OnApplicationFocus(false);
    EXPECT_FALSE(menu->IsOpen());
}

TEST_F(PauseMenuTest, VolumesFollowTheSlidersAndAreStoredWhenTheMenuCloses) {
    PauseMenu* menu = BuildInBattle();
    menu->Open(false);
    Frame();
    DragSliderTo("MusicSlider", 1.0f);
    DragSliderTo("EffectsSlider", 0.0f);
    EXPECT_FLOAT_EQ(_audio->MusicVolume(), 1.0f);
    EXPECT_FLOAT_EQ(_audio->SFXVolume(), 0.0f);
    EXPECT_EQ(menu->_musicValue.Get()->Content, "100%");
    EXPECT_EQ(menu->_effectsValue.Get()->Content, "0%");

    ClickNamed("ResumeBtn");
    EXPECT_FALSE(menu->IsOpen());
    // On disk, as a process killed now would leave them.
    engine::PrefStore::CloseDefault();
    EXPECT_FLOAT_EQ(engine::PrefStore::Default().GetFloat(AudioService::MusicVolumeKey), 1.0f);
    EXPECT_FLOAT_EQ(engine::PrefStore::Default().GetFloat(AudioService::SFXVolumeKey), 0.0f);

    // Opened again, the sliders show what the service holds.
    _audio->SetMusicVolume(0.25f);
    menu->Open(false);
    EXPECT_FLOAT_EQ(menu->_musicSlider.Get()->Value(), 0.25f);
    EXPECT_EQ(menu->_musicValue.Get()->Content, "25%");
}

// The switches and the sliders show one volume: off is zero, on brings a silent row back to a
// middle level and leaves a level it already had, and a slider at zero shows its switch off.
TEST_F(PauseMenuTest, VolumeSwitchesAndSlidersAgree) {
    PauseMenu* menu = BuildInBattle();
    menu->Open(false);
    Frame();
    ASSERT_TRUE(menu->_musicSwitch.Get()->IsOn());
    ClickNamed("MusicToggle");
    EXPECT_FLOAT_EQ(_audio->MusicVolume(), 0.0f);
    EXPECT_FLOAT_EQ(menu->_musicSlider.Get()->Value(), 0.0f);
    EXPECT_EQ(menu->_musicValue.Get()->Content, "0%");
    ClickNamed("MusicToggle");
    EXPECT_TRUE(menu->_musicSwitch.Get()->IsOn());
    EXPECT_FLOAT_EQ(_audio->MusicVolume(), 0.5f);

    DragSliderTo("EffectsSlider", 0.0f);
    EXPECT_FALSE(menu->_effectsSwitch.Get()->IsOn());
    DragSliderTo("EffectsSlider", 1.0f);
    EXPECT_TRUE(menu->_effectsSwitch.Get()->IsOn());
    EXPECT_FLOAT_EQ(_audio->SFXVolume(), 1.0f);

    // Opened over a muted service, the switch shows off without changing anything.
    ClickNamed("ResumeBtn");
    _audio->SetSFXVolume(0.0f);
    menu->Open(false);
    EXPECT_FALSE(menu->_effectsSwitch.Get()->IsOn());
    EXPECT_FLOAT_EQ(_audio->SFXVolume(), 0.0f);
}

TEST_F(PauseMenuTest, LanguageScaleAndPaletteReachTheirSettings) {
    PauseMenu* menu = BuildInBattle();
    menu->Open(false);
    Frame();
    ASSERT_TRUE(menu->_systemLanguage.Get()->IsOn());  // nothing chosen yet

    ClickNamed("LanguageChinese");
    EXPECT_EQ(Strings::Instance().Current(), Language::Chinese);
    EXPECT_FALSE(Strings::Instance().FollowsSystem());
    // Texts already on screen change with it.
    EXPECT_EQ(engine::Find("PauseTitleText")->GetComponent<engine::ui::Text>()->Content,
              Tr("Pause.Title"));
    EXPECT_EQ(Tr("Pause.Title"), "暂停");
    ClickNamed("LanguageSystem");
    EXPECT_TRUE(Strings::Instance().FollowsSystem());
    EXPECT_FALSE(menu->_chinese.Get()->IsOn());

    // The interface size moves only when the handle is let go, in whole steps.
    const auto r = Rect("UiScaleSlider");
    const glm::vec2 from = Centre("UiScaleSlider");
    Input({Move(from), Down(from)});
    Input({Move({r.X + r.W + 40.0f, from.y})});
    EXPECT_EQ(DisplaySettings::Instance().UiScale(), 1.0f);
    Input({Up({r.X + r.W + 40.0f, from.y})});
    Frame();
    EXPECT_EQ(DisplaySettings::Instance().UiScale(), DisplaySettings::kMaxUiScale);

    ClickNamed("ColorBlindToggle");
    EXPECT_TRUE(DisplaySettings::Instance().ColorBlindPalette());
}

}  // namespace
}  // namespace game
