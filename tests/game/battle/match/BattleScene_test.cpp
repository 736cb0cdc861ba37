// The windowed battle's own controls on the null renderer: a drag anywhere on the ground grabs
// the on-screen joystick and steers the player, and once the end window is up the joystick and
// the pause button are gone and Esc pauses nothing.
#include "game/battle/match/BattleScene.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"
#include "engine/ui/UiFixture.h"
#include "game/battle/match/UIBattleEndWnd.h"
#include "game/battle/view/InputService.h"
#include "game/progress/GameSys.h"
#include "game/scenes/SceneFlow.h"
#include "game/scenes/SceneNames.h"
#include "game/ui/PauseMenu.h"

namespace game {
namespace {

using engine::ui::uitest::UiFixture;

class BattleSceneTest : public UiFixture {
protected:
    BattleSceneTest() {
        engine::SetConsoleLogLevel(spdlog::level::warn);
        GameSys::Destroy();
        GameSys::Init();
        BattleSceneOptions options;
        options.BattleSeconds = 3.0f;
        RegisterSceneFlow(options);
        engine::SceneManager::Load(kBattleScene);
        for (int i = 0; i < 10 && engine::SceneManager::ActiveSceneName() != kBattleScene; ++i) {
            Frame();
        }
        // The battle's first frames: its screens settle before the player touches them.
        for (int i = 0; i < 5; ++i) {
            Frame();
        }
    }
    ~BattleSceneTest() override {
        engine::SceneManager::Load(kStartBattleScene);
        Frame();
        GameSys::Destroy();
    }
    static glm::vec3 Steering() {
        InputService* input = InputService::Instance();
        EXPECT_NE(input, nullptr);
        return input != nullptr ? input->CurInput() : glm::vec3(0.0f);
    }
};

TEST_F(BattleSceneTest, ADragOnTheGroundSteersThroughTheJoystickAndLettingGoStops) {
    ASSERT_EQ(engine::SceneManager::ActiveSceneName(), kBattleScene);
    ASSERT_NE(engine::Find("JoystickRing"), nullptr);
    const glm::vec2 from{900.0f, 450.0f};
    Frame({Move(from), Down(from)});
    for (int i = 1; i <= 4; ++i) {
        Frame({Move(from + glm::vec2(25.0f * static_cast<float>(i), 0.0f))});
    }
    const glm::vec3 held = Steering();
    EXPECT_GT(glm::length(held), 0.5f);
    Frame({Up(from + glm::vec2(100.0f, 0.0f))});
    Frame();
    EXPECT_EQ(glm::length(Steering()), 0.0f);

    // The opposite drag steers the opposite way.
    Frame({Move(from), Down(from)});
    for (int i = 1; i <= 4; ++i) {
        Frame({Move(from - glm::vec2(25.0f * static_cast<float>(i), 0.0f))});
    }
    EXPECT_LT(glm::dot(Steering(), held), -0.25f);
    Frame({Up(from - glm::vec2(100.0f, 0.0f))});
}

TEST_F(BattleSceneTest, TheEndWindowTakesAwayTheJoystickAndThePause) {
    ASSERT_EQ(engine::SceneManager::ActiveSceneName(), kBattleScene);
    PauseMenu* menu = PauseMenu::Instance();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->IsAvailable());
    auto* wnd = engine::Find("UIBattleEndWnd")->GetComponent<UIBattleEndWnd>();
    for (int i = 0; i < 3000 && !wnd->IsOpen(); ++i) {
        Frame();
    }
    ASSERT_TRUE(wnd->IsOpen());
    EXPECT_FALSE(menu->IsAvailable());
    EXPECT_EQ(engine::Find("JoystickRing"), nullptr);
    EXPECT_EQ(engine::Find("PauseBtn"), nullptr);
}

}  // namespace
}  // namespace game
