// The component that relays engine calls (frame update, pause, focus, quit, scene loaded)
// to plain objects as events. It lives on "MonoController" under the kept "Singleton".
#pragma once

#include <string>

#include "engine/core/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneManager.h"

namespace game {

class MonoController : public engine::Component {
public:
    engine::Event<> ApplicationPauseEvent;
    engine::Event<bool> ApplicationFocusEvent;
    engine::Event<> ApplicationQuitEvent;
    engine::Event<> UpdateEvent;
    engine::Event<const std::string&, engine::LoadSceneMode> SceneChangedEvent;

    void OnSceneLoaded(const std::string& scene, engine::LoadSceneMode mode);

    void OnEnable() override;
    void OnDisable() override;
    // Only going to the background raises the pause event; coming back raises nothing.
    void OnApplicationPause(bool paused) override;
    void OnApplicationFocus(bool focused) override;
    void OnApplicationQuit() override;
    void Update() override;
};

}  // namespace game
