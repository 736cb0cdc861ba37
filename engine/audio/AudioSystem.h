// One engine's sound: the backend it plays through (silent until the program installs a
// device), the listener placed sounds are heard from, and which music source owns the one music
// stream.
#pragma once

#include <glm/vec3.hpp>

#include <memory>
#include <optional>

#include "engine/audio/AudioBackend.h"
#include "engine/core/Handle.h"

namespace engine {

class Engine;
class AudioListener;

class AudioSystem {
public:
    explicit AudioSystem(Engine& engine);
    ~AudioSystem();
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    AudioBackend& Backend() { return *_backend; }
    // Replaces the backend; nullptr installs a silent one. Handles of the old backend turn
    // foreign: sources and caches notice the change by the serial and start over.
    void SetBackend(std::unique_ptr<AudioBackend> backend);

    // The listener that enabled last; placed sounds are heard from it.
    void SetListener(ComponentId listener) { _listener = listener; }
    void ClearListener(ComponentId listener);
    // Where a sound at `position` is heard from the listener: panned by its side, quieter with
    // distance; none when it is at or beyond `maxDistance` (too far to play at all). Without a
    // listener every sound is centred at full volume.
    std::optional<StereoPosition> Place(const glm::vec3& position, float maxDistance) const;

    ComponentId MusicOwner() const { return _musicOwner; }
    void SetMusicOwner(ComponentId owner) { _musicOwner = owner; }

private:
    Engine* _engine;
    std::unique_ptr<AudioBackend> _backend;
    ComponentId _listener{};
    ComponentId _musicOwner{};
};

// The current engine's sound.
AudioSystem& Audio();

// Opens the sound device and makes it `engine`'s backend. False when there is no device: the
// game stays silent, and the reason is logged once per run.
bool InstallDeviceAudio(Engine& engine);

}  // namespace engine
