// Registers the game's scenes with the engine: the boot scene, "StartBattle", "Loading" and
// "Battle_Dev". Each builder creates its scene from code and the scene's
// authored values under "Scenes/<name>".
#pragma once

#include <nlohmann/json.hpp>

#include <string>

#include "game/battle/match/BattleScene.h"

namespace game {

// Registers every scene builder on the current engine; every battle scene it builds takes
// `battle`.
void RegisterSceneFlow(const BattleSceneOptions& battle = {});
// Loads the boot scene at the end of the current frame.
void StartSceneFlow();

// The authored values of a scene ("Scenes/Boot" -> assets/Scenes/Boot.json); an empty object,
// with a logged error, when the file is missing or broken.
nlohmann::json LoadSceneValues(const std::string& sceneName);

// Builders, also used directly by tests.
void BuildBootScene();
void BuildStartBattleScene();
void BuildLoadingScene();

}  // namespace game
