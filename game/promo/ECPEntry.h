// The control that opens the cross-promotion panel, for any screen that offers it.
#pragma once

namespace engine {
class GameObject;
}
namespace engine::ui {
class Button;
}

namespace game {

// A "More games" button ("ECPOpenBtn") under `parent`, sized by the caller, that shows the
// panel.
engine::ui::Button* MakeECPOpenButton(engine::GameObject& parent);

}  // namespace game
