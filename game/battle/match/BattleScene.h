// The battle scene "Battle_Dev": its builder (tables, master, controller, input, camera, end
// window from the authored values under "Scenes/Battle_Dev") and the run's overrides of them.
#pragma once

#include <optional>

namespace game {

// Set by the program for the whole run (headless battles, tests); read by every build.
struct BattleSceneOptions {
    std::optional<float> BattleSeconds;  // replaces the authored battle length
    bool MasterAutopilot = false;        // the master is steered by a robot brain
};
BattleSceneOptions& CurrentBattleSceneOptions();

void BuildBattleScene();

}  // namespace game
