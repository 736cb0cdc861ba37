// Loading routine: roster, one name every 0.1 to 0.2 s of game time, then the battle scene.
#include "game/scenes/LoadingScene.h"

#include <vector>

#include "engine/core/Engine.h"
#include "engine/routine/CoroutineScheduler.h"
#include "engine/scene/SceneManager.h"
#include "game/progress/GameSys.h"
#include "game/scenes/SceneNames.h"
#include "game/ui/Strings.h"

namespace game {

void LoadingScene::Init() {
    if (_started) {
        return;
    }
    _started = true;
    engine::StartCoroutine(*this, Loading());
}

engine::Coroutine LoadingScene::Loading() {
    GameSys* gameSys = GameSys::Instance();
    std::vector<std::string> roster;
    if (gameSys != nullptr) {
        roster.push_back(gameSys->MasterName());
        // This draw also fixes the names the battle hands to its robots.
        const auto& names = gameSys->CreateNamesForBattle(gameSys->GetCurRobotCnt());
        roster.insert(roster.end(), names.begin(), names.end());
    }
    _rosterSize = static_cast<int>(roster.size());
    const int n = _rosterSize;
    for (int i = 0; i < n; ++i) {
        _text =
            Strings::Instance().Format("Loading.NameReady", roster[static_cast<std::size_t>(i)]);
        _progressText = Strings::Instance().Format("Loading.Progress", i + 1, n);
        _progressFill = static_cast<float>(i + 1) / static_cast<float>(n);
        // Scaled time: while the game time is held at 0 the roster does not advance.
        co_await engine::WaitForSeconds{engine::Engine::Get().Rng().Range(0.1f, 0.2f)};
    }
    engine::SceneManager::Load(kBattleScene);
}

}  // namespace game
