// The battle scene "Battle_Dev": its builder (tables, master, controller, input, camera, end
// window from the scene's authored values) and the run's overrides of them. The scene flow
// builds it and hands in all it needs; the battle knows no other scene.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <optional>

#include "game/battle/view/InputService.h"

namespace game {

class BattleLogic;

// What the program hands every battle it builds: the run's overrides of the authored battle,
// the player's stick and a watcher of each new battle.
struct BattleSceneOptions {
    std::optional<float> BattleSeconds;  // replaces the authored battle length
    bool MasterAutopilot = false;        // the master is steered by a robot brain
    // The battle's random stream. None: one draw of the game's generator, so every battle plays
    // on a seed of its own, the same whatever ran before it.
    std::optional<std::uint64_t> Seed;
    // Where the player's steering comes from, read once per frame by the battle's input
    // service; none: the keyboard, gamepad and on-screen joystick of this process.
    std::function<JoystickAxes()> Steering;
    // Told of each battle when its scene is built, before its first frame (a recorder wraps the
    // input service's stick here).
    std::function<void(BattleLogic&, InputService&)> OnBuilt;
};

// What the scene flow hands the battle scene when it builds it.
struct BattleSceneSetup {
    nlohmann::json Values = nlohmann::json::object();  // the scene's authored values
    BattleSceneOptions Options;
    std::function<void()> Leave;  // the end window's return button
};

void BuildBattleScene(const BattleSceneSetup& setup);

}  // namespace game
