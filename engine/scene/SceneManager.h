// Scenes by name: each registered builder creates a scene's objects in code. A load is
// applied at the end of the frame and replaces every object not kept across loads.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "engine/core/Event.h"

namespace engine {

enum class LoadSceneMode { Single, Additive };

class SceneManager {
public:
    using Builder = std::function<void()>;

    // Static face on the current engine's scene manager.
    static void Register(const std::string& name, Builder builder);
    // Asks for `name` to replace the current scene at the end of this frame. Unknown
    // names are refused with a log line and answer false.
    static bool Load(const std::string& name);
    static const std::string& ActiveSceneName();
    static bool IsRegistered(const std::string& name);
    // Raised after a scene's builder ran: (scene name, mode).
    static Event<const std::string&, LoadSceneMode>& SceneLoaded();

    // Engine side.
    void RegisterBuilder(const std::string& name, Builder builder);
    bool RequestLoad(const std::string& name);
    bool HasPendingLoad() const { return !_pending.empty(); }
    // Takes the pending name (empty when none).
    std::string TakePending();
    // Builds `name` now: sets it active, runs its builder, raises SceneLoaded.
    void Build(const std::string& name);
    const std::string& Active() const { return _active; }
    Event<const std::string&, LoadSceneMode>& LoadedEvent() { return _loaded; }

private:
    std::map<std::string, Builder> _builders;
    std::string _active;
    std::string _pending;
    Event<const std::string&, LoadSceneMode> _loaded;
};

}  // namespace engine
