// Joystick to ground direction.
#include "game/battle/view/InputService.h"

#include "game/battle/view/CameraView.h"

namespace game {

// Turns each joystick sample into the stored ground direction and passes show or hide requests on;
// an unset `JoystickShown` leaves the display alone.
void InputService::HandleWASD() {
    const JoystickAxes axes = Joystick ? Joystick() : JoystickAxes{};
    _curInputDir = StickToGroundDirection(axes.Horizontal, axes.Vertical);
}

void InputService::DoOpen() {
    if (JoystickShown) {
        JoystickShown(true);
    }
}

void InputService::DoClose() {
    if (JoystickShown) {
        JoystickShown(false);
    }
}

void InputService::OnDestroy() {
    // A service that woke later keeps its own registration.
    if (_instance == this) {
        _instance = nullptr;
    }
}

}  // namespace game
