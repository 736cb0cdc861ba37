// The on-screen joystick: grabbed by a press in its area, deflection in [-1, 1] with up
// positive, a dead zone with a smooth start, one pointer at a time, and rest on release,
// focus loss or hiding.
#include "engine/ui/Joystick.h"

#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/ui/Widgets.h"

namespace engine::ui::uitest {
namespace {

// An area over the left half of the window with a ring of radius 100.
class JoystickTest : public UiFixture {
protected:
    JoystickTest() {
        GameObject* canvas = MakeCanvas();
        stick = CreateJoystick(canvas, "joystick", {640, 720}, 100.0f);
        ui::RectOf(stick->GetGameObject()).Place({0, 0}, {640, 720});
        stick->DeadZone = 0.2f;
    }
    glm::vec2 RingCentre() {
        const render::RectPx r = RectOf(&stick->Background->GetGameObject());
        return {r.X + r.W * 0.5f, r.Y + r.H * 0.5f};
    }
    Joystick* stick;
};

TEST_F(JoystickTest, FloatsToThePressAndReadsTheDeflectionUpPositive) {
    Frame({Move({200, 500}), Down({200, 500})});
    EXPECT_TRUE(stick->IsHeld());
    EXPECT_EQ(RingCentre(), glm::vec2(200, 500));
    EXPECT_EQ(stick->Value(), glm::vec2(0.0f));
    Frame({Move({260, 420})});  // (0.6, 0.8) of the radius, up and right
    EXPECT_NEAR(stick->RawDeflection().x, 0.6f, 1e-5f);
    EXPECT_NEAR(stick->RawDeflection().y, 0.8f, 1e-5f);
    EXPECT_NEAR(stick->Horizontal(), 0.6f, 1e-5f);  // full length: the dead zone is passed
    EXPECT_NEAR(stick->Vertical(), 0.8f, 1e-5f);
    const render::RectPx knob = RectOf(&stick->Knob->GetGameObject());
    EXPECT_NEAR(knob.X + knob.W * 0.5f, 260.0f, 1e-3f);
    Frame({Move({200, 900})});  // far beyond the ring: clamped to the unit circle
    EXPECT_NEAR(stick->Vertical(), -1.0f, 1e-5f);
    EXPECT_NEAR(stick->Horizontal(), 0.0f, 1e-5f);
}

TEST_F(JoystickTest, TheDeadZoneIsRestAndBeyondItTheOutputStartsFromZero) {
    struct Case {
        float Pull;  // share of the radius, to the right
        float Want;
    };
    // Dead zone 0.2: (pull - 0.2) / 0.8 beyond it.
    const std::vector<Case> cases = {{0.1f, 0.0f}, {0.2f, 0.0f}, {0.3f, 0.125f},
                                     {0.6f, 0.5f}, {1.0f, 1.0f}, {1.7f, 1.0f}};
    Frame({Move({300, 400}), Down({300, 400})});
    for (const Case& c : cases) {
        Frame({Move({300.0f + 100.0f * c.Pull, 400})});
        EXPECT_NEAR(stick->Horizontal(), c.Want, 1e-4f) << c.Pull;
        EXPECT_EQ(stick->Vertical(), 0.0f);
    }
}

TEST_F(JoystickTest, ReleaseFocusLossAndHidingReturnItToRest) {
    const glm::vec2 rest = RingCentre();
    Frame({Move({200, 500}), Down({200, 500}), Move({300, 500})});
    EXPECT_GT(stick->Horizontal(), 0.0f);
    Frame({Up({300, 500})});
    EXPECT_EQ(stick->Value(), glm::vec2(0.0f));
    EXPECT_FALSE(stick->IsHeld());
    EXPECT_EQ(RingCentre(), rest);
    // Focus loss lets go of everything held.
    Frame({Down({200, 500}), Move({300, 500})});
    input.BeginFrame();
    input.ReleaseAll();
    engine.Step();
    EXPECT_EQ(stick->Value(), glm::vec2(0.0f));
    // Hidden mid-steer (the battle's end): at rest, and rest again when shown.
    Frame({Down({200, 500}), Move({300, 500})});
    stick->GetGameObject().SetActive(false);
    EXPECT_EQ(stick->Value(), glm::vec2(0.0f));
    stick->GetGameObject().SetActive(true);
    EXPECT_EQ(RingCentre(), rest);
}

TEST_F(JoystickTest, OneFingerSteersAndASecondOneIsIgnored) {
    using T = InputEvent::Type;
    Frame({Touch(T::TouchDown, 1, {200, 500})});
    Frame({Touch(T::TouchDown, 2, {400, 300}), Touch(T::TouchMove, 2, {500, 300})});
    EXPECT_EQ(stick->Value(), glm::vec2(0.0f));
    Frame({Touch(T::TouchMove, 1, {200, 400})});
    EXPECT_NEAR(stick->Vertical(), 1.0f, 1e-5f);
    Frame({Touch(T::TouchUp, 2, {500, 300})});
    EXPECT_TRUE(stick->IsHeld());
    Frame({Touch(T::TouchUp, 1, {200, 400})});
    EXPECT_FALSE(stick->IsHeld());
}

}  // namespace
}  // namespace engine::ui::uitest
