// Scene registry and the pending single-mode load the loop applies at frame end.
#include "engine/scene/SceneManager.h"

#include <exception>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

// Maps scene names to builder functions and holds at most one load request until it is taken. The
// static functions forward to the current engine's instance. RequestLoad only records a registered
// name, TakePending hands it over, and Build runs the builder and raises the loaded event.
void SceneManager::Register(const std::string& name, Builder builder) {
    Engine::Get().Scenes().RegisterBuilder(name, std::move(builder));
}

bool SceneManager::Load(const std::string& name) {
    return Engine::Get().Scenes().RequestLoad(name);
}

const std::string& SceneManager::ActiveSceneName() {
    return Engine::Get().Scenes().Active();
}

bool SceneManager::IsRegistered(const std::string& name) {
    return Engine::Get().Scenes()._builders.count(name) != 0;
}

Event<const std::string&, LoadSceneMode>& SceneManager::SceneLoaded() {
    return Engine::Get().Scenes().LoadedEvent();
}

void SceneManager::RegisterBuilder(const std::string& name, Builder builder) {
    // Registering a name again replaces its builder.
    _builders[name] = std::move(builder);
}

bool SceneManager::RequestLoad(const std::string& name) {
    if (_builders.find(name) == _builders.end()) {
        Log().error("SceneManager: no scene named '{}' is registered", name);
        return false;
    }
    _pending = name;  // a later request in the same frame wins
    return true;
}

std::string SceneManager::TakePending() {
    // Clears the request as it is read, so each one is taken once.
    return std::exchange(_pending, std::string{});
}

void SceneManager::Build(const std::string& name) {
    // Set first, so code in the builder already sees the new active name.
    _active = name;
    auto it = _builders.find(name);
    if (it != _builders.end() && it->second) {
        try {
            it->second();
        } catch (const std::exception& ex) {
            Log().error("building scene '{}' failed: {}", name, ex.what());
        }
    }
    // Raised even when the builder threw or none was found.
    _loaded.Raise(name, LoadSceneMode::Single);
}

}  // namespace engine
