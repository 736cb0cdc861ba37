// The battle scene "Battle_Dev": its builder (tables, master, controller, input, camera, end
// window from the scene's authored values) and the run's overrides of them. The scene flow
// builds it and hands in all it needs; the battle knows no other scene.
#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>

#include "game/battle/view/InputService.h"

namespace game {

// The run's overrides of the authored battle (headless battles, tests).
struct BattleSceneOptions {
    std::optional<float> BattleSeconds;  // replaces the authored battle length
    bool MasterAutopilot = false;        // the master is steered by a robot brain
};

// What the scene flow hands the battle scene when it builds it.
struct BattleSceneSetup {
    nlohmann::json Values = nlohmann::json::object();  // the scene's authored values
    BattleSceneOptions Options;
    std::function<void()> Leave;  // the end window's return button
    // Where the player's steering comes from; none: the keyboard, gamepad and on-screen
    // joystick of this process.
    std::function<JoystickAxes()> Steering;
};

void BuildBattleScene(const BattleSceneSetup& setup);

}  // namespace game
