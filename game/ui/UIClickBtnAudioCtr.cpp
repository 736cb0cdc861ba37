// Click sound for plain buttons.
#include "game/ui/UIClickBtnAudioCtr.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "game/ui/AudioService.h"
#include "game/ui/SoundNames.h"

namespace game {

// Subscribes to the button on the same object and keeps a handle to it, so repeating Init for that
// button adds no second listener and Destroy knows which one to leave.
void UIClickBtnAudioCtr::Init() {
    engine::ui::Button* button = GetGameObject().GetComponent<engine::ui::Button>();
    if (button == nullptr || _btn.Get() == button) {
        return;
    }
    _btn = button;
    button->OnClick.Add(this, &UIClickBtnAudioCtr::OnClickBtn);
}

void UIClickBtnAudioCtr::OnClickBtn() {
    if (AudioService* audio = AudioService::Instance()) {
        audio->PlayUIAudio(sounds::kButtonClick);
    }
}

void UIClickBtnAudioCtr::Destroy() {
    if (engine::ui::Button* button = _btn.Get()) {
        button->OnClick.Remove(this, &UIClickBtnAudioCtr::OnClickBtn);
    }
    // With the handle empty, a later Init can subscribe again.
    _btn = {};
}

}  // namespace game
