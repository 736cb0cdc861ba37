// The engine's sound: backend swap and listener-relative placement.
#include "engine/audio/AudioSystem.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <utility>

#include "engine/audio/AudioSource.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"

namespace engine {

AudioSystem::AudioSystem(Engine& engine)
    : _engine(&engine), _backend(std::make_unique<NullAudioBackend>()) {}

AudioSystem::~AudioSystem() = default;

void AudioSystem::SetBackend(std::unique_ptr<AudioBackend> backend) {
    // The old one closes first: an SDL mixer cannot be opened twice.
    _backend.reset();
    _backend = backend ? std::move(backend) : std::make_unique<NullAudioBackend>();
    _musicOwner = {};
}

void AudioSystem::ClearListener(ComponentId listener) {
    if (_listener == listener) {
        _listener = {};
    }
}

std::optional<StereoPosition> AudioSystem::Place(const glm::vec3& position,
                                                 float maxDistance) const {
    const auto* listener = dynamic_cast<const AudioListener*>(_engine->Resolve(_listener));
    if (listener == nullptr || !listener->IsActiveAndEnabled()) {
        return StereoPosition{};
    }
    const Transform& ears = listener->GetTransform();
    const glm::vec3 offset = position - ears.Position();
    const float distance = glm::length(offset);
    if (!(maxDistance > 0.0f) || !(distance < maxDistance)) {
        return std::nullopt;
    }
    // A sound half the hearing range to one side is fully on that side; nearer ones blend in.
    const float side = glm::dot(offset, ears.Right()) / (0.5f * maxDistance);
    return StereoPosition{std::clamp(side, -1.0f, 1.0f), distance / maxDistance};
}

AudioSystem& Audio() {
    return Engine::Get().Audio();
}

}  // namespace engine
