// MonoController: engine callbacks turned into events.
#include "game/core/MonoController.h"

namespace game {

// Passes engine callbacks on by raising the matching event. Scene loads arrive through a
// subscription that lasts from OnEnable to OnDisable, so a disabled component relays none.
void MonoController::OnSceneLoaded(const std::string& scene, engine::LoadSceneMode mode) {
    SceneChangedEvent.Raise(scene, mode);
}

void MonoController::OnEnable() {
    engine::SceneManager::SceneLoaded().Add(this, &MonoController::OnSceneLoaded);
}

// Must name the same target and method as OnEnable, or the subscription stays behind.
void MonoController::OnDisable() {
    engine::SceneManager::SceneLoaded().Remove(this, &MonoController::OnSceneLoaded);
}

void MonoController::OnApplicationPause(bool paused) {
    if (paused) {
        ApplicationPauseEvent.Raise();
    }
}

void MonoController::OnApplicationFocus(bool focused) {
    ApplicationFocusEvent.Raise(focused);
}

void MonoController::OnApplicationQuit() {
    ApplicationQuitEvent.Raise();
}

void MonoController::Update() {
    UpdateEvent.Raise();
}

}  // namespace game
