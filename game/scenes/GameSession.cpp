// Opening and closing the progress of one run.
#include "game/scenes/GameSession.h"

#include "engine/core/Engine.h"
#include "engine/io/AppDirs.h"
#include "engine/prefs/PrefStore.h"
#include "engine/scene/GameObject.h"
#include "game/core/SaveSys.h"
#include "game/progress/GameSys.h"

namespace game {

// The old services and the default store are dropped before the data folder changes, so the
// closing Default() call asks about the new folder.
bool OpenProgressStore(const std::filesystem::path& dataDir) {
    GameSys::Destroy();
    SaveSys::ResetInstance();
    engine::PrefStore::CloseDefault();
    engine::AppDirs::SetDataDir(dataDir);
    return engine::PrefStore::Default().IsWritable();
}

void EndScenes(engine::Engine& engine) {
    // Null when the run ended before boot reached GameSys::Init; then there is nothing to save.
    if (GameSys* gameSys = GameSys::Instance()) {
        gameSys->Save();
    }
    for (engine::GameObject* root : engine.RootObjects()) {
        engine.Destroy(root);
    }
    // Swept here because no later frame follows to do it.
    engine.SweepDestroyed();
}

void CloseProgressStore() {
    GameSys::Destroy();
    SaveSys::ResetInstance();
    engine::PrefStore::CloseDefault();
}

}  // namespace game
