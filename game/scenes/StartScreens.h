// The start scene's own screens placed on its canvas: the name field, the skin window with the
// stage's skin name, the map window with the chosen map's icon, and the account's way out.
#pragma once

namespace engine {
class GameObject;
}

namespace game {

class StartBattleScene;

struct StartScreensOptions {
    // Also the settings window and its button (top right); off where another menu already
    // offers the settings.
    bool WithSettings = false;
};

void BuildStartScreens(engine::GameObject& canvas, StartBattleScene& scene,
                       StartScreensOptions options = {});

}  // namespace game
