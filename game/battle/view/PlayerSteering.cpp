// Steering from keyboard, gamepad and on-screen joystick through one dead zone.
#include "game/battle/view/PlayerSteering.h"

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

#include <algorithm>
#include <utility>

namespace game {

namespace {

// Two keys for one direction count once, so D with Right gives 1, not 2. Opposite keys cancel to
// 0.
float KeyAxis(const engine::InputState& input, engine::Key plusA, engine::Key plusB,
              engine::Key minusA, engine::Key minusB) {
    const bool plus = input.KeyHeld(plusA) || input.KeyHeld(plusB);
    const bool minus = input.KeyHeld(minusA) || input.KeyHeld(minusB);
    return (plus ? 1.0f : 0.0f) - (minus ? 1.0f : 0.0f);
}

}  // namespace

JoystickAxes CombineSteering(const engine::InputState& input, JoystickAxes onScreen,
                             const SteeringSettings& settings) {
    using engine::Key;
    glm::vec2 v(onScreen.Horizontal, onScreen.Vertical);
    v.x += KeyAxis(input, Key::D, Key::Right, Key::A, Key::Left);
    v.y += KeyAxis(input, Key::W, Key::Up, Key::S, Key::Down);
    // Gamepads report y growing downwards; steering's vertical is ahead.
    v.x += input.PadAxisValue(engine::PadAxis::LeftX);
    v.y -= input.PadAxisValue(engine::PadAxis::LeftY);
    float length = glm::length(v);
    // W with D gives (1, 1), length 1.41, which becomes (0.71, 0.71): a diagonal is no faster than
    // straight ahead.
    if (length > 1.0f) {
        v /= length;
        length = 1.0f;
    }
    // The upper limit keeps the divisor below at 0.05 or more.
    const float dead = std::clamp(settings.DeadZone, 0.0f, 0.95f);
    // Equality counts as rest, so with a dead zone of 0 a zero vector still leaves here before the
    // division by length.
    if (length <= dead) {
        return {};
    }
    // With a dead zone of 0.2, a length of 0.6 becomes (0.6 - 0.2) / 0.8 = 0.5, and 1 stays 1.
    const glm::vec2 out = v / length * ((length - dead) / (1.0f - dead));
    return {out.x, out.y};
}

std::function<JoystickAxes()> PlayerSteeringSource(std::function<JoystickAxes()> onScreen,
                                                   SteeringSettings settings) {
    // The closure owns both values and reads the devices afresh on each call.
    return [onScreen = std::move(onScreen), settings] {
        return CombineSteering(engine::CurrentInput(), onScreen ? onScreen() : JoystickAxes{},
                               settings);
    };
}

}  // namespace game
