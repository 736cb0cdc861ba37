// Gives a plain button the interface's click sound ("anniu").
#pragma once

#include "engine/core/Handle.h"
#include "engine/scene/Component.h"

namespace engine::ui {
class Button;
}

namespace game {

class UIClickBtnAudioCtr : public engine::Component {
public:
    void Start() override { Init(); }
    void OnDestroy() override { Destroy(); }

    void Init();
    void OnClickBtn();
    void Destroy();

private:
    engine::Handle<engine::ui::Button> _btn;
};

}  // namespace game
