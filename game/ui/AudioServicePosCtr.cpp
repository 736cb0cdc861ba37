// The service object follows its anchor.
#include "game/ui/AudioServicePosCtr.h"

#include "engine/scene/GameObject.h"
#include "game/ui/AudioService.h"

namespace game {

// Carries the sound service's object along with this one on each LateUpdate. Binding happens just
// once, through Init or in Start, so with no live service by then the later moves do nothing.
void AudioServicePosCtr::Init(AudioService* audioService) {
    _audioService = audioService;
}

void AudioServicePosCtr::Start() {
    if (!_audioService) {
        Init(AudioService::Instance());
    }
}

void AudioServicePosCtr::SetAudioServicePos(const glm::vec3& pos) {
    if (AudioService* service = _audioService.Get()) {
        service->GetTransform().SetPosition(pos);
    }
}

void AudioServicePosCtr::LateUpdate() {
    SetAudioServicePos(GetTransform().Position());
}

void AudioServicePosCtr::Destroy() {
    // Must come before the handle is cleared, or the move would find no service.
    SetAudioServicePos(glm::vec3(0.0f));
    _audioService = {};
}

}  // namespace game
