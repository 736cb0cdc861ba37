// SDL events into engine input: keys by place, mouse and touch in drawable pixels on a
// high-DPI surface, IME text, desktop events, and gamepads through SDL's virtual joystick
// (connected, steered, unplugged) without any window.
#include "engine/platform/sdl/SdlInput.h"

#include <gtest/gtest.h>

namespace engine::sdl {
namespace {

// Zeroing the whole union gives each field a test leaves alone a known value. A mouse event's
// `which`, for instance, is 0 and so differs from SDL_TOUCH_MOUSEID.
SDL_Event Event(Uint32 type) {
    SDL_Event e;
    SDL_zero(e);
    e.type = type;
    return e;
}

// Only the scancode is filled in and keysym.sym stays 0, so a key can be recognised by its
// physical place alone, not by what the keyboard layout prints on it.
SDL_Event Keyboard(Uint32 type, SDL_Scancode scancode, bool repeat = false) {
    SDL_Event e = Event(type);
    e.key.keysym.scancode = scancode;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

TEST(SdlInput, KeysArriveByTheirPlaceAndRepeatsAreMarked) {
    SdlInput sdl;
    InputState input;
    WindowEvents events;
    input.BeginFrame();
    sdl.Translate(Keyboard(SDL_KEYDOWN, SDL_SCANCODE_W), input, events);
    sdl.Translate(Keyboard(SDL_KEYDOWN, SDL_SCANCODE_W, true), input, events);
    sdl.Translate(Keyboard(SDL_KEYDOWN, SDL_SCANCODE_KP_ENTER), input, events);
    // A key the engine has no name for adds nothing to the event list: four key-downs are sent,
    // and three events are counted below.
    sdl.Translate(Keyboard(SDL_KEYDOWN, SDL_SCANCODE_APPLICATION), input, events);  // unnamed
    EXPECT_TRUE(input.KeyPressed(Key::W));
    // The keypad's Enter arrives as the ordinary Key::Enter.
    EXPECT_TRUE(input.KeyHeld(Key::Enter));
    ASSERT_EQ(input.Events().size(), 3u);
    EXPECT_FALSE(input.Events()[0].Repeat);
    EXPECT_TRUE(input.Events()[1].Repeat);
    // No new frame has begun, so the press and the release of W belong to the same frame and both
    // are reported in it.
    sdl.Translate(Keyboard(SDL_KEYUP, SDL_SCANCODE_W), input, events);
    EXPECT_TRUE(input.KeyReleased(Key::W));
    EXPECT_EQ(KeyFromScancode(SDL_SCANCODE_F11), Key::F11);
    // A value outside SDL's range of scancodes is answered with Unknown.
    EXPECT_EQ(KeyFromScancode(static_cast<SDL_Scancode>(-1)), Key::Unknown);
}

TEST(SdlInput, MouseAndTouchLandInDrawablePixelsOnAHighDpiSurface) {
    SdlInput sdl;
    // The two arguments serve different sources: the scale turns mouse positions from points into
    // pixels, and the size turns a finger's 0 to 1 position into pixels.
    sdl.SetSurface({2.0f, 2.0f}, {2560, 1440});  // a 1280 x 720 point window at 2x
    InputState input;
    WindowEvents events;
    input.BeginFrame();
    SDL_Event move = Event(SDL_MOUSEMOTION);
    move.motion.x = 100;
    move.motion.y = 50;
    sdl.Translate(move, input, events);
    EXPECT_EQ(input.MousePosition(), glm::vec2(200.0f, 100.0f));

    // A button event brings its own position, so the mouse moves with it even when no motion event
    // came first: 10, 20 at 2x becomes 20, 40.
    SDL_Event down = Event(SDL_MOUSEBUTTONDOWN);
    down.button.button = SDL_BUTTON_RIGHT;
    down.button.x = 10;
    down.button.y = 20;
    sdl.Translate(down, input, events);
    EXPECT_TRUE(input.MousePressed(MouseButton::Right));
    EXPECT_EQ(input.MousePosition(), glm::vec2(20.0f, 40.0f));

    SDL_Event fromTouch = Event(SDL_MOUSEBUTTONDOWN);  // SDL's mouse copy of a touch
    fromTouch.button.which = SDL_TOUCH_MOUSEID;
    fromTouch.button.button = SDL_BUTTON_LEFT;
    sdl.Translate(fromTouch, input, events);
    // The copy is dropped, since the finger event already reports the touch; otherwise one tap
    // would count both as a touch and as a left click.
    EXPECT_FALSE(input.MouseHeld(MouseButton::Left));

    // Flipped means SDL reports the wheel with its sign reversed, so 1.5 comes out as -1.5. Only
    // preciseY is set and the whole-number y stays 0, which shows that the fraction is taken from
    // the precise field.
    SDL_Event wheel = Event(SDL_MOUSEWHEEL);
    wheel.wheel.preciseY = 1.5f;
    wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    sdl.Translate(wheel, input, events);
    EXPECT_EQ(input.WheelDelta(), glm::vec2(0.0f, -1.5f));

    SDL_Event finger = Event(SDL_FINGERDOWN);
    finger.tfinger.fingerId = 7;
    finger.tfinger.x = 0.25f;
    finger.tfinger.y = 0.5f;
    sdl.Translate(finger, input, events);
    // The finger's place is a fraction of the surface: 0.25 * 2560 = 640 and 0.5 * 1440 = 720. The
    // 2x scale must not be applied on top, because the size is already in pixels.
    const InputEvent& touch = input.Events().back();
    EXPECT_EQ(touch.Kind, InputEvent::Type::TouchDown);
    EXPECT_EQ(touch.Finger, 7);
    EXPECT_EQ(touch.Position, glm::vec2(640.0f, 720.0f));
}

TEST(SdlInput, ImeTextAndCompositionsArriveWhole) {
    SdlInput sdl;
    InputState input;
    WindowEvents events;
    input.BeginFrame();
    SDL_Event editing = Event(SDL_TEXTEDITING);
    SDL_strlcpy(editing.edit.text, "ni", sizeof(editing.edit.text));
    sdl.Translate(editing, input, events);
    EXPECT_EQ(input.Composition(), "ni");
    // A composition longer than the fixed event holds comes in an extended event.
    const std::string longText = "zhongwen shurufa de pinyin hen chang";
    SDL_Event extended = Event(SDL_TEXTEDITING_EXT);
    // SDL gives the text of an extended event as a heap string that the receiver frees with
    // SDL_free, so the event gets its own SDL_strdup copy and not a pointer into longText. At 36
    // bytes the text would not fit the 32-byte array of the plain event.
    extended.editExt.text = SDL_strdup(longText.c_str());
    sdl.Translate(extended, input, events);
    EXPECT_EQ(input.Composition(), longText);
    SDL_Event text = Event(SDL_TEXTINPUT);
    SDL_strlcpy(text.text.text, "你好", sizeof(text.text.text));
    sdl.Translate(text, input, events);
    // Committed text ends the composition: it is reported as typed text, and the half-typed string
    // is emptied so that it is not shown twice.
    EXPECT_EQ(input.TextThisFrame(), "你好");
    EXPECT_TRUE(input.Composition().empty());
}

TEST(SdlInput, DesktopEventsBecomeWindowEvents) {
    const struct {
        Uint8 WindowEvent;
        // A pointer to one of the bool members of WindowEvents. `events.*c.Flag` reads that
        // member, which lets one loop check a different flag for each row.
        bool WindowEvents::*Flag;
    } cases[] = {
        {SDL_WINDOWEVENT_CLOSE, &WindowEvents::CloseRequested},
        {SDL_WINDOWEVENT_SIZE_CHANGED, &WindowEvents::Resized},
        {SDL_WINDOWEVENT_FOCUS_LOST, &WindowEvents::FocusLost},
        {SDL_WINDOWEVENT_FOCUS_GAINED, &WindowEvents::FocusGained},
        {SDL_WINDOWEVENT_MINIMIZED, &WindowEvents::Minimized},
        {SDL_WINDOWEVENT_RESTORED, &WindowEvents::Restored},
    };
    SdlInput sdl;
    InputState input;
    for (const auto& c : cases) {
        // Fresh for each row, so a flag set by an earlier event cannot satisfy a later check.
        WindowEvents events;
        SDL_Event e = Event(SDL_WINDOWEVENT);
        e.window.event = c.WindowEvent;
        sdl.Translate(e, input, events);
        EXPECT_TRUE(events.*c.Flag) << int(c.WindowEvent);
    }
    // SDL_QUIT is an event type of its own and not a window event, yet it has to raise the same
    // flag as closing the window.
    WindowEvents quit;
    sdl.Translate(Event(SDL_QUIT), input, quit);
    EXPECT_TRUE(quit.CloseRequested);
    EXPECT_TRUE(input.Events().empty());
}

// Pumps SDL and translates what arrived.
void Pump(SdlInput& sdl, InputState& input) {
    SDL_PumpEvents();
    SDL_Event e;
    // Window events are collected and dropped here, as the gamepad test looks only at `input` and
    // `sdl`.
    WindowEvents events;
    while (SDL_PollEvent(&e) != 0) {
        sdl.Translate(e, input, events);
    }
}

TEST(SdlInput, AVirtualGamepadConnectsSteersAndUnplugs) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    {
        // The inner block ends the life of `sdl` before SDL_QuitSubSystem is called, so whatever
        // its destructor releases is released while the subsystem still runs.
        SdlInput sdl;
        InputState input;
        SDL_VirtualJoystickDesc desc;
        // Zeroing leaves the optional callbacks null. The version must then be set, because SDL
        // refuses a description whose version it does not know.
        SDL_zero(desc);
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "valdrix test pad";
        const int device = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(device, 0) << SDL_GetError();
        input.BeginFrame();
        Pump(sdl, input);
        ASSERT_EQ(sdl.OpenPads(), 1);
        EXPECT_TRUE(input.PadConnected());

        // Attaching returns a device index, while open joysticks are found by instance ID, hence
        // the conversion. SDL finds only joysticks that have been opened, so this also relies on
        // the pump above having made `sdl` open the pad.
        SDL_Joystick* stick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(device));
        ASSERT_NE(stick, nullptr);
        SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 1);
        // The ends of the range must come out as exactly -1 and 1. The middle value gives 0.5 when
        // divided by 32768 and about 0.50002 when divided by 32767, so its check allows 1e-4.
        // These calls only store the new state; SDL turns it into events when the next pump
        // updates the joysticks.
        SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, -32768);
        SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTY, 16384);
        SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
        input.BeginFrame();
        Pump(sdl, input);
        EXPECT_TRUE(input.PadPressed(PadButton::A));
        EXPECT_EQ(input.PadAxisValue(PadAxis::LeftX), -1.0f);
        EXPECT_NEAR(input.PadAxisValue(PadAxis::LeftY), 0.5f, 1e-4f);
        EXPECT_EQ(input.PadAxisValue(PadAxis::RightTrigger), 1.0f);

        // Unplugged mid-press: the pad is closed and nothing stays held.
        ASSERT_EQ(SDL_JoystickDetachVirtual(device), 0);
        input.BeginFrame();
        Pump(sdl, input);
        EXPECT_EQ(sdl.OpenPads(), 0);
        EXPECT_FALSE(input.PadConnected());
        EXPECT_FALSE(input.PadHeld(PadButton::A));
        // The stick was last reported at -1 and was never moved back, so the zero comes from the
        // disconnection itself.
        EXPECT_EQ(input.PadAxisValue(PadAxis::LeftX), 0.0f);

        // Plugged in again: a new connection.
        const int again = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(again, 0);
        input.BeginFrame();
        Pump(sdl, input);
        EXPECT_TRUE(input.PadConnected());
        EXPECT_EQ(sdl.OpenPads(), 1);
    }
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

}  // namespace
}  // namespace engine::sdl
