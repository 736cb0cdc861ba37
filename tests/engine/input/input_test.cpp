// Input state from events: held, pressed and released per frame, focus loss, key names.
#include "engine/input/Input.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// Fields other than these two keep the event's defaults.
InputEvent KeyEvent(InputEvent::Type type, Key key) {
    InputEvent e;
    e.Kind = type;
    e.KeyCode = key;
    return e;
}

TEST(InputState, PressesAndReleasesLastOneFrameWhileHeldStays) {
    InputState input;
    input.BeginFrame();
    input.Apply(KeyEvent(InputEvent::Type::KeyDown, Key::W));
    EXPECT_TRUE(input.KeyPressed(Key::W));
    EXPECT_TRUE(input.KeyHeld(Key::W));
    input.BeginFrame();
    input.Apply(KeyEvent(InputEvent::Type::KeyDown, Key::W));  // auto-repeat
    // The key was already down, so a repeated KeyDown is no new press.
    EXPECT_FALSE(input.KeyPressed(Key::W));
    EXPECT_TRUE(input.KeyHeld(Key::W));
    input.BeginFrame();
    input.Apply(KeyEvent(InputEvent::Type::KeyUp, Key::W));
    EXPECT_TRUE(input.KeyReleased(Key::W));
    EXPECT_FALSE(input.KeyHeld(Key::W));
    // Three events were applied over three frames; the list holds only those since the last
    // BeginFrame.
    EXPECT_EQ(input.Events().size(), 1u);
}

TEST(InputState, FocusLossLetsGoOfEverythingHeld) {
    InputState input;
    input.BeginFrame();
    input.Apply(KeyEvent(InputEvent::Type::KeyDown, Key::Left));
    // No button is set, so the check for MouseButton::Left below relies on that being the event's
    // default.
    InputEvent down;
    down.Kind = InputEvent::Type::MouseDown;
    down.Position = {10.0f, 20.0f};
    input.Apply(down);
    InputEvent axis;
    axis.Kind = InputEvent::Type::PadAxisMotion;
    axis.Axis = PadAxis::LeftX;
    axis.Value = 3.0f;
    input.Apply(axis);
    EXPECT_EQ(input.PadAxisValue(PadAxis::LeftX), 1.0f);  // clamped
    // A new frame empties the event list first. Otherwise the real key and mouse presses would
    // still be in it and fail the Cancelled check in the loop below.
    input.BeginFrame();
    input.ReleaseAll();
    EXPECT_FALSE(input.KeyHeld(Key::Left));
    EXPECT_TRUE(input.KeyReleased(Key::Left));
    EXPECT_TRUE(input.MouseReleased(MouseButton::Left));
    EXPECT_EQ(input.PadAxisValue(PadAxis::LeftX), 0.0f);
    // The releases say they were not the player's, so nothing clicks on them.
    ASSERT_FALSE(input.Events().empty());
    for (const InputEvent& e : input.Events()) {
        EXPECT_TRUE(e.Cancelled);
    }
}

InputEvent Touch(InputEvent::Type type, std::int64_t finger, glm::vec2 at) {
    InputEvent e;
    e.Kind = type;
    e.Finger = finger;
    e.Position = at;
    return e;
}

// A touch also drives the mouse position and the left button, which is how this test sees which
// finger counts.
TEST(InputState, WithMultiTouchOffOnlyTheFirstFingerCountsUntilItLifts) {
    using T = InputEvent::Type;
    InputState input;
    input.SetMultiTouch(false);
    input.BeginFrame();
    input.Apply(Touch(T::TouchDown, 1, {10.0f, 10.0f}));
    input.Apply(Touch(T::TouchDown, 2, {500.0f, 500.0f}));  // a second finger: dropped
    input.Apply(Touch(T::TouchMove, 2, {600.0f, 600.0f}));
    EXPECT_EQ(input.MousePosition(), glm::vec2(10.0f, 10.0f));
    // The lift has to be matched by finger number: taken for the first finger's, it would let go
    // of the left button too early.
    input.Apply(Touch(T::TouchUp, 2, {600.0f, 600.0f}));
    EXPECT_TRUE(input.MouseHeld(MouseButton::Left)) << "the second finger's lift is not ours";
    input.Apply(Touch(T::TouchUp, 1, {12.0f, 10.0f}));
    EXPECT_FALSE(input.MouseHeld(MouseButton::Left));
    // Only the first finger's down and up are listed; the second finger's down, move and up left
    // nothing behind.
    EXPECT_EQ(input.Events().size(), 2u);
    // Once the first finger is up, the next one to land counts.
    input.Apply(Touch(T::TouchDown, 2, {300.0f, 300.0f}));
    EXPECT_EQ(input.MousePosition(), glm::vec2(300.0f, 300.0f));
    // Focus loss forgets the finger, so a fresh touch counts afterwards.
    input.ReleaseAll();
    // Finger 2 never lifted, so without the ReleaseAll above finger 3 would be dropped as a second
    // one.
    input.Apply(Touch(T::TouchDown, 3, {40.0f, 40.0f}));
    EXPECT_EQ(input.MousePosition(), glm::vec2(40.0f, 40.0f));

    // SetMultiTouch is not called here: by default both fingers are recorded.
    InputState multi;
    multi.BeginFrame();
    multi.Apply(Touch(T::TouchDown, 1, {10.0f, 10.0f}));
    multi.Apply(Touch(T::TouchDown, 2, {500.0f, 500.0f}));
    EXPECT_EQ(multi.Events().size(), 2u);
}

TEST(Keys, NamesRoundTripAndUnknownNamesAreUnknown) {
    // Starts after value 0 and counts up to Key::Count, so a key added without a name of its own
    // fails here: two keys sharing a name cannot both come back.
    for (int i = 1; i < static_cast<int>(Key::Count); ++i) {
        EXPECT_EQ(KeyFromName(KeyName(static_cast<Key>(i))), static_cast<Key>(i));
    }
    // Look-up takes lower-case names and the short form "esc".
    EXPECT_EQ(KeyFromName("esc"), Key::Escape);
    EXPECT_EQ(KeyFromName("f11"), Key::F11);
    EXPECT_EQ(KeyFromName("NoSuchKey"), Key::Unknown);
}

}  // namespace
}  // namespace engine
