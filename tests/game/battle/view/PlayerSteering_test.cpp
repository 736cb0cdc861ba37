// Steering from every device through one dead zone.
#include "game/battle/view/PlayerSteering.h"

#include <gtest/gtest.h>

#include <cmath>

namespace game {
namespace {

// Builds input events by hand and feeds them to an input state, whose keys and pad axes are then
// combined with the on-screen joystick into one pair of steering axes. BeginFrame comes before the
// events are applied, and the combining step reads the state afterwards. The result is checked for
// direction, for a length of at most 1 and for how it behaves around the dead zone.
engine::InputEvent Down(engine::Key key) {
    engine::InputEvent e;
    e.Kind = engine::InputEvent::Type::KeyDown;
    e.KeyCode = key;
    return e;
}

// The value goes in as the pad reports it: LeftY is negative when the stick is pushed up, and the
// steering turns that into a positive vertical.
engine::InputEvent Axis(engine::PadAxis axis, float value) {
    engine::InputEvent e;
    e.Kind = engine::InputEvent::Type::PadAxisMotion;
    e.Axis = axis;
    e.Value = value;
    return e;
}

TEST(PlayerSteering, EveryDeviceSteersTheSameWay) {
    using engine::Key;
    struct Case {
        const char* What;
        std::vector<engine::InputEvent> Events;
        JoystickAxes OnScreen;
        float H;
        float V;
    };
    // D and S give (1, -1), of length about 1.414; scaled to length 1, each part is about 0.707.
    const float d = std::sqrt(0.5f);
    const std::vector<Case> cases = {
        {"at rest", {}, {}, 0.0f, 0.0f},
        {"W ahead", {Down(Key::W)}, {}, 0.0f, 1.0f},
        {"arrow left", {Down(Key::Left)}, {}, -1.0f, 0.0f},
        {"D and S diagonal", {Down(Key::D), Down(Key::S)}, {}, d, -d},
        {"W and S cancel", {Down(Key::W), Down(Key::S)}, {}, 0.0f, 0.0f},
        {"stick pushed up", {Axis(engine::PadAxis::LeftY, -1.0f)}, {}, 0.0f, 1.0f},
        {"stick drift", {Axis(engine::PadAxis::LeftX, 0.15f)}, {}, 0.0f, 0.0f},
        {"on-screen joystick", {}, {0.6f, 0.8f}, 0.6f, 0.8f},
        {"joystick and key sum, clamped", {Down(Key::D)}, {1.0f, 0.0f}, 1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        // A new state for each case, so keys held in one do not steer the next.
        engine::InputState input;
        input.BeginFrame();
        for (const auto& e : c.Events) {
            input.Apply(e);
        }
        const JoystickAxes axes = CombineSteering(input, c.OnScreen);
        EXPECT_NEAR(axes.Horizontal, c.H, 1e-5f) << c.What;
        EXPECT_NEAR(axes.Vertical, c.V, 1e-5f) << c.What;
    }
}

TEST(PlayerSteering, JustOutsideTheDeadZoneSteersGently) {
    engine::InputState input;
    input.BeginFrame();
    input.Apply(Axis(engine::PadAxis::LeftX, 0.3f));
    // The range beyond the dead zone is stretched to start at 0, so steering does not jump to 0.3
    // at its edge.
    const JoystickAxes axes = CombineSteering(input, {}, SteeringSettings{0.2f});
    EXPECT_NEAR(axes.Horizontal, 0.125f, 1e-5f);  // (0.3 - 0.2) / 0.8
    EXPECT_EQ(axes.Vertical, 0.0f);
}

}  // namespace
}  // namespace game
