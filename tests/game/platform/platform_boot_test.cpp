// The boot with the desktop's real platform steps: the privacy dialog holds the boot until the
// player agrees, the real network time service and guard are created in their place, and a
// later launch passes the dialog at once.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/prefs/PrefStore.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "game/nettime/NTPMgr.h"
#include "game/nettime/NTPMgrComponent.h"
#include "game/platform/PrivacyPolicyPanel.h"
#include "game/platform/SFGMonitor.h"
#include "game/progress/GameSys.h"
#include "game/scenes/BootPlatform.h"
#include "game/scenes/BootScene.h"
#include "game/scenes/SceneFlow.h"
#include "game/scenes/SceneNames.h"
#include "game/ui/DialogFactory.h"

namespace game {
namespace {

// Boots the game through its scene flow with the desktop platform steps and checks where it stops
// and what it has created. SetUp removes the stored consent and the singletons, installs the
// platform and registers the scenes; StartSceneFlow then begins the boot and RunUntil steps it
// frame by frame. The two tests differ in the consent flag: absent, the boot waits for the button;
// set, it goes through by itself. TearDown puts the unattended platform back, so that boots in
// other tests do not wait for a player.
class PlatformBootTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::PrefStore::Default().DeleteKey(PrivacyPolicyPanel::PolicyFlagKey);
        // These singletons live outside the engine, so one left by an earlier test would hide
        // whether this boot creates its own.
        GameSys::Destroy();
        NTPMgr::DestroyInstance();
        SetBootPlatform(DesktopBootPlatform());
        RegisterSceneFlow();
        // A single object takes the place of the real battle scene.
        engine::SceneManager::Register(kBattleScene, [] { engine::GameObject::Create("Battle"); });
    }
    void TearDown() override {
        _engine.reset();
        GameSys::Destroy();
        NTPMgr::DestroyInstance();
        SetBootPlatform(UnattendedBootPlatform());
        engine::PrefStore::Default().DeleteKey(PrivacyPolicyPanel::PolicyFlagKey);
    }

    // Asks before each frame and once more after the last, so a condition that already holds costs
    // no frame. The limit counts frames, not time, and running out of them returns false.
    bool RunUntil(const std::function<bool()>& done, int frames = 2000) {
        for (int i = 0; i < frames; ++i) {
            if (done()) {
                return true;
            }
            _engine->Step();
        }
        return done();
    }

    std::unique_ptr<engine::Engine> _engine = std::make_unique<engine::Engine>();
};

TEST_F(PlatformBootTest, ConsentHoldsTheBootThenTheRealServicesComeUp) {
    StartSceneFlow();
    ASSERT_TRUE(RunUntil([] { return engine::Find("PrivacyCanvas") != nullptr; }));
    auto* boot = engine::Find("BootScene")->GetComponent<BootScene>();
    _engine->RunFrames(300);  // nothing happens while the player reads
    // After 300 frames the stage is unchanged and GameSys does not exist, so nothing behind the
    // dialog has started.
    EXPECT_EQ(boot->CurrentStage(), BootScene::Stage::WaitingConsent);
    EXPECT_EQ(GameSys::Instance(), nullptr);

    ui::FindPath(*engine::Find("PrivacyCanvas"), "PrivacyPolicy/Btn_agree")
        ->GetComponent<engine::ui::Button>()
        ->OnClick.Raise();
    ASSERT_TRUE(
        RunUntil([] { return engine::SceneManager::ActiveSceneName() == kStartBattleScene; }));
    // Agreeing stores the flag, which is what lets a later launch pass.
    EXPECT_EQ(engine::PrefStore::Default().GetInt(PrivacyPolicyPanel::PolicyFlagKey), 1);
    engine::GameObject* ntp = engine::Find("NTPMgr");
    ASSERT_NE(ntp, nullptr);
    EXPECT_NE(ntp->GetComponent<NTPMgrComponent>(), nullptr);
    ASSERT_NE(SFGMonitor::Existing(), nullptr);
    // The object found by name and the one behind Existing() must be the same, so there is no
    // second guard.
    EXPECT_EQ(engine::Find("SFGMonitor"), &SFGMonitor::Existing()->GetGameObject());
    EXPECT_FALSE(SFGMonitor::Existing()->IsGuardOn());  // the desktop settings
}

TEST_F(PlatformBootTest, ALaterLaunchPassesTheDialogAtOnce) {
    // Has to come before StartSceneFlow, since SetUp has just deleted the flag.
    engine::PrefStore::Default().SetInt(PrivacyPolicyPanel::PolicyFlagKey, 1);
    StartSceneFlow();
    ASSERT_TRUE(
        RunUntil([] { return engine::SceneManager::ActiveSceneName() == kStartBattleScene; }));
    const engine::GameObject* canvas = engine::Find("PrivacyCanvas");
    // The canvas may be missing or merely hidden; either way the player sees no dialog. No button
    // was raised, so the stored flag alone let the boot through.
    EXPECT_TRUE(canvas == nullptr || !canvas->ActiveInHierarchy());
}

}  // namespace
}  // namespace game
