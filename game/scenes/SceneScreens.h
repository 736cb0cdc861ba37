// What the boot, start and loading scenes show: the boot splash, the start screen (title,
// next battle, settings and start buttons over the stage) and the loading screen (the roster's name
// lines, the ready line, the count and the bar).
#pragma once

#include <nlohmann/json.hpp>

namespace engine {
class GameObject;
}

namespace game {

class BootScene;
class LoadingScene;
class StartBattleScene;

// A title and a bar that fills while the boot scene waits its delay.
void BuildBootSplash(BootScene& boot);

// The start screen's canvas over the stage; `values` are the scene's authored values (the
// stage digger's turn).
void BuildStartScreen(StartBattleScene& scene, const nlohmann::json& values);

// The loading screen, bound to the scene's labels, bar and name lines.
void BuildLoadingScreen(LoadingScene& loading);

}  // namespace game
