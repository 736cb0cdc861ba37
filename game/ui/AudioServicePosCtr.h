// Moves the audio service's object (and with it the listener) to the object this component
// sits on, after every component has updated each frame.
#pragma once

#include <glm/vec3.hpp>

#include "engine/core/Handle.h"
#include "engine/scene/Component.h"

namespace game {

class AudioService;

// Binds the live service when it starts, unless Init gave one before.
class AudioServicePosCtr : public engine::Component {
public:
    void Init(AudioService* audioService);
    // Moves the service's object to the world position `pos` while a service is bound.
    void SetAudioServicePos(const glm::vec3& pos);
    // Puts the service's object back at the origin and unbinds it.
    void Destroy();

    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override { Destroy(); }

private:
    engine::Handle<AudioService> _audioService;
};

}  // namespace game
