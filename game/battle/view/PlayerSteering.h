// The player's steering from every device at once: the on-screen joystick, WASD and the arrow
// keys, and a gamepad's left stick, summed and passed through one radial dead zone before the
// input service turns them into a ground direction.
#pragma once

#include <functional>

#include "engine/input/Input.h"
#include "game/battle/view/InputService.h"

namespace game {

struct SteeringSettings {
    // Below this length the combined stick counts as at rest: a worn gamepad's drift or a
    // finger resting on the joystick does not steer.
    float DeadZone = 0.2f;
};

// Keys give whole steps (diagonals included), sticks their deflection; the sum is clamped to
// the unit circle, zero inside the dead zone, rescaled outside it so steering starts smoothly.
JoystickAxes CombineSteering(const engine::InputState& input, JoystickAxes onScreen,
                             const SteeringSettings& settings = {});

// An axes source for InputService::Joystick reading the process's input and, when given, the
// on-screen joystick's axes.
std::function<JoystickAxes()> PlayerSteeringSource(std::function<JoystickAxes()> onScreen = {},
                                                   SteeringSettings settings = {});

}  // namespace game
