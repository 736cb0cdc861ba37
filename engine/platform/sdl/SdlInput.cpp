// SDL event translation: keys by scancode, mouse and touch in drawable pixels, IME text,
// window changes, and game controllers with hot-plug.
#include "engine/platform/sdl/SdlInput.h"

#include <algorithm>
#include <array>
#include <utility>

#include "engine/core/Log.h"

namespace engine::sdl {

namespace {

// Turns SDL events into engine input events and window flags. Translate is the entry point: it
// looks keys, buttons and axes up through the small mapping functions, scales positions with the
// values last given to SetSurface, and hands the finished event to the input state. Controllers
// are kept in a map by instance id, filled and emptied by the device events, and button or axis
// events count only while their controller is in that map. This table pairs scancodes with engine
// keys; both Enter keys share one engine key.
constexpr std::pair<SDL_Scancode, Key> kKeys[] = {
    {SDL_SCANCODE_A, Key::A},
    {SDL_SCANCODE_B, Key::B},
    {SDL_SCANCODE_C, Key::C},
    {SDL_SCANCODE_D, Key::D},
    {SDL_SCANCODE_E, Key::E},
    {SDL_SCANCODE_F, Key::F},
    {SDL_SCANCODE_G, Key::G},
    {SDL_SCANCODE_H, Key::H},
    {SDL_SCANCODE_I, Key::I},
    {SDL_SCANCODE_J, Key::J},
    {SDL_SCANCODE_K, Key::K},
    {SDL_SCANCODE_L, Key::L},
    {SDL_SCANCODE_M, Key::M},
    {SDL_SCANCODE_N, Key::N},
    {SDL_SCANCODE_O, Key::O},
    {SDL_SCANCODE_P, Key::P},
    {SDL_SCANCODE_Q, Key::Q},
    {SDL_SCANCODE_R, Key::R},
    {SDL_SCANCODE_S, Key::S},
    {SDL_SCANCODE_T, Key::T},
    {SDL_SCANCODE_U, Key::U},
    {SDL_SCANCODE_V, Key::V},
    {SDL_SCANCODE_W, Key::W},
    {SDL_SCANCODE_X, Key::X},
    {SDL_SCANCODE_Y, Key::Y},
    {SDL_SCANCODE_Z, Key::Z},
    {SDL_SCANCODE_0, Key::Num0},
    {SDL_SCANCODE_1, Key::Num1},
    {SDL_SCANCODE_2, Key::Num2},
    {SDL_SCANCODE_3, Key::Num3},
    {SDL_SCANCODE_4, Key::Num4},
    {SDL_SCANCODE_5, Key::Num5},
    {SDL_SCANCODE_6, Key::Num6},
    {SDL_SCANCODE_7, Key::Num7},
    {SDL_SCANCODE_8, Key::Num8},
    {SDL_SCANCODE_9, Key::Num9},
    {SDL_SCANCODE_F1, Key::F1},
    {SDL_SCANCODE_F2, Key::F2},
    {SDL_SCANCODE_F3, Key::F3},
    {SDL_SCANCODE_F4, Key::F4},
    {SDL_SCANCODE_F5, Key::F5},
    {SDL_SCANCODE_F6, Key::F6},
    {SDL_SCANCODE_F7, Key::F7},
    {SDL_SCANCODE_F8, Key::F8},
    {SDL_SCANCODE_F9, Key::F9},
    {SDL_SCANCODE_F10, Key::F10},
    {SDL_SCANCODE_F11, Key::F11},
    {SDL_SCANCODE_F12, Key::F12},
    {SDL_SCANCODE_UP, Key::Up},
    {SDL_SCANCODE_DOWN, Key::Down},
    {SDL_SCANCODE_LEFT, Key::Left},
    {SDL_SCANCODE_RIGHT, Key::Right},
    {SDL_SCANCODE_SPACE, Key::Space},
    {SDL_SCANCODE_RETURN, Key::Enter},
    {SDL_SCANCODE_KP_ENTER, Key::Enter},
    {SDL_SCANCODE_ESCAPE, Key::Escape},
    {SDL_SCANCODE_TAB, Key::Tab},
    {SDL_SCANCODE_BACKSPACE, Key::Backspace},
    {SDL_SCANCODE_DELETE, Key::Delete},
    {SDL_SCANCODE_HOME, Key::Home},
    {SDL_SCANCODE_END, Key::End},
    {SDL_SCANCODE_PAGEUP, Key::PageUp},
    {SDL_SCANCODE_PAGEDOWN, Key::PageDown},
    {SDL_SCANCODE_LSHIFT, Key::LeftShift},
    {SDL_SCANCODE_RSHIFT, Key::RightShift},
    {SDL_SCANCODE_LCTRL, Key::LeftCtrl},
    {SDL_SCANCODE_RCTRL, Key::RightCtrl},
    {SDL_SCANCODE_LALT, Key::LeftAlt},
    {SDL_SCANCODE_RALT, Key::RightAlt},
    {SDL_SCANCODE_MINUS, Key::Minus},
    {SDL_SCANCODE_EQUALS, Key::Equals},
};

// Spreads the pairs into an array indexed by scancode, so a lookup needs no search. Scancodes
// without a pair keep the zero value of Key, which has to be Key::Unknown for Translate to drop
// them.
std::array<Key, SDL_NUM_SCANCODES> BuildKeyTable() {
    std::array<Key, SDL_NUM_SCANCODES> table{};
    for (const auto& [scancode, key] : kKeys) {
        table[scancode] = key;
    }
    return table;
}

// Returns false and leaves out untouched for buttons without an engine counterpart, such as the
// guide button or the stick presses; Translate then drops the event.
bool PadButtonFrom(Uint8 button, PadButton& out) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A:
            out = PadButton::A;
            return true;
        case SDL_CONTROLLER_BUTTON_B:
            out = PadButton::B;
            return true;
        case SDL_CONTROLLER_BUTTON_X:
            out = PadButton::X;
            return true;
        case SDL_CONTROLLER_BUTTON_Y:
            out = PadButton::Y;
            return true;
        case SDL_CONTROLLER_BUTTON_BACK:
            out = PadButton::Back;
            return true;
        case SDL_CONTROLLER_BUTTON_START:
            out = PadButton::Start;
            return true;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            out = PadButton::LeftShoulder;
            return true;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            out = PadButton::RightShoulder;
            return true;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            out = PadButton::DpadUp;
            return true;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            out = PadButton::DpadDown;
            return true;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            out = PadButton::DpadLeft;
            return true;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            out = PadButton::DpadRight;
            return true;
        default:
            return false;
    }
}

// Follows the same contract as PadButtonFrom: out is written only when the result is true.
bool PadAxisFrom(Uint8 axis, PadAxis& out) {
    switch (axis) {
        case SDL_CONTROLLER_AXIS_LEFTX:
            out = PadAxis::LeftX;
            return true;
        case SDL_CONTROLLER_AXIS_LEFTY:
            out = PadAxis::LeftY;
            return true;
        case SDL_CONTROLLER_AXIS_RIGHTX:
            out = PadAxis::RightX;
            return true;
        case SDL_CONTROLLER_AXIS_RIGHTY:
            out = PadAxis::RightY;
            return true;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
            out = PadAxis::LeftTrigger;
            return true;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
            out = PadAxis::RightTrigger;
            return true;
        default:
            return false;
    }
}

// Sticks span -32768..32767: both ends map to exactly -1 and 1.
float AxisValue(Sint16 raw) {
    // The negative side has one more step than the positive one, hence two divisors: with 32768
    // for both, a stick pushed fully right would stop at about 0.99997.
    return raw < 0 ? static_cast<float>(raw) / 32768.0f : static_cast<float>(raw) / 32767.0f;
}

// Side buttons and other extra buttons return false, so their presses and releases are both
// dropped.
bool MouseButtonFrom(Uint8 button, MouseButton& out) {
    switch (button) {
        case SDL_BUTTON_LEFT:
            out = MouseButton::Left;
            return true;
        case SDL_BUTTON_RIGHT:
            out = MouseButton::Right;
            return true;
        case SDL_BUTTON_MIDDLE:
            out = MouseButton::Middle;
            return true;
        default:
            return false;
    }
}

}  // namespace

// The table is built on the first call and reused after that. The range check comes before the
// indexing, so an out-of-range scancode gives Unknown instead of reading past the array.
Key KeyFromScancode(SDL_Scancode scancode) {
    static const std::array<Key, SDL_NUM_SCANCODES> table = BuildKeyTable();
    return scancode >= 0 && scancode < SDL_NUM_SCANCODES ? table[scancode] : Key::Unknown;
}

// Does nothing more if ClosePads already ran, as it does in the SDL window's destructor, where the
// pads must close before the controller subsystem quits.
SdlInput::~SdlInput() {
    ClosePads();
}

// Emptying the map keeps a second call from closing the same handles again. No PadDisconnected
// events are sent from here.
void SdlInput::ClosePads() {
    for (auto& [instance, pad] : _pads) {
        SDL_GameControllerClose(pad);
    }
    _pads.clear();
}

// Applies to events translated from now on, so it has to be called again whenever the window's
// size or scale changes. Until the first call the drawable size is zero and each touch lands at 0,
// 0.
void SdlInput::SetSurface(glm::vec2 pixelsPerPoint, glm::ivec2 drawableSize) {
    _pixelsPerPoint = pixelsPerPoint;
    _drawable = drawableSize;
}

// Opens the controller and announces it once. When opening fails nothing is stored, so later
// button, axis and removal events of that device are ignored too.
void SdlInput::PadAdded(int deviceIndex, InputState& input) {
    SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
    if (pad == nullptr) {
        Log().warn("gamepad {} cannot be opened: {}", deviceIndex, SDL_GetError());
        return;
    }
    // A device index is only a position in SDL's current list and can shift as devices come and
    // go. The instance id stays with the controller while it is connected, and later events carry
    // it, so it is the map key.
    const SDL_JoystickID instance = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
    // A repeated added event for a controller that is already open gives back the extra open and
    // sends no second PadConnected.
    if (_pads.count(instance) != 0) {
        SDL_GameControllerClose(pad);  // SDL counts opens: the pad stays open once
        return;
    }
    _pads[instance] = pad;
    const char* name = SDL_GameControllerName(pad);
    Log().info("gamepad connected: {}", name != nullptr ? name : "(unnamed)");
    InputEvent e;
    e.Kind = InputEvent::Type::PadConnected;
    input.Apply(e);
}

// Only a controller that PadAdded stored is closed and reported, so each PadDisconnected follows
// an earlier PadConnected. The handle is closed before its map entry is erased, since the entry
// holds the pointer.
void SdlInput::PadRemoved(SDL_JoystickID instance, InputState& input) {
    auto it = _pads.find(instance);
    if (it == _pads.end()) {
        return;
    }
    SDL_GameControllerClose(it->second);
    _pads.erase(it);
    Log().info("gamepad disconnected");
    InputEvent e;
    e.Kind = InputEvent::Type::PadDisconnected;
    input.Apply(e);
}

// Cases that end in break fill in e and reach Apply at the bottom; cases that return have either
// set a window flag, handled a device change or dropped the event. Flags are only ever raised
// here, so the caller passes in a fresh WindowEvents when it wants the effect of a single event.
void SdlInput::Translate(const SDL_Event& ev, InputState& input, WindowEvents& events) {
    using T = InputEvent::Type;
    InputEvent e;
    // Scales each axis by itself: with 2 pixels per point, a mouse at 100, 50 becomes 200, 100.
    const auto point = [this](float x, float y) {
        return glm::vec2(x * _pixelsPerPoint.x, y * _pixelsPerPoint.y);
    };
    switch (ev.type) {
        case SDL_QUIT:
            events.CloseRequested = true;
            return;
        case SDL_WINDOWEVENT:
            switch (ev.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    events.CloseRequested = true;
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    events.Resized = true;
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    events.FocusGained = true;
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    events.FocusLost = true;
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    events.Minimized = true;
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                    events.Restored = true;
                    break;
                default:
                    break;
            }
            return;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            e.Kind = ev.type == SDL_KEYDOWN ? T::KeyDown : T::KeyUp;
            e.KeyCode = KeyFromScancode(ev.key.keysym.scancode);
            // Auto-repeated key presses are passed on with this flag set, not filtered out.
            e.Repeat = ev.key.repeat != 0;
            if (e.KeyCode == Key::Unknown) {
                return;
            }
            break;
        case SDL_MOUSEMOTION:
            if (ev.motion.which == SDL_TOUCH_MOUSEID) {
                return;  // touch arrives as touch events of its own
            }
            e.Kind = T::MouseMove;
            e.Position = point(static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // The order matters: MouseButtonFrom also fills in e.Button, and it runs only once
            // touch-made clicks are ruled out.
            if (ev.button.which == SDL_TOUCH_MOUSEID ||
                !MouseButtonFrom(ev.button.button, e.Button)) {
                return;
            }
            e.Kind = ev.type == SDL_MOUSEBUTTONDOWN ? T::MouseDown : T::MouseUp;
            e.Position = point(static_cast<float>(ev.button.x), static_cast<float>(ev.button.y));
            break;
        case SDL_MOUSEWHEEL: {
            if (ev.wheel.which == SDL_TOUCH_MOUSEID) {
                return;
            }
            // With natural scrolling SDL reports the wheel values reversed and marks them as
            // flipped; the sign change undoes that, so -1.5 becomes 1.5.
            const float flip = ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            e.Kind = T::MouseWheel;
            e.Wheel = glm::vec2(ev.wheel.preciseX, ev.wheel.preciseY) * flip;
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            e.Kind = ev.type == SDL_FINGERDOWN ? T::TouchDown
                     : ev.type == SDL_FINGERUP ? T::TouchUp
                                               : T::TouchMove;
            e.Finger = static_cast<std::int64_t>(ev.tfinger.fingerId);
            // Finger positions are fractions of the window, so they use the drawable size and not
            // the point scale: 0.5 across a drawable 1280 pixels wide gives 640.
            e.Position = glm::vec2(ev.tfinger.x * static_cast<float>(_drawable.x),
                                   ev.tfinger.y * static_cast<float>(_drawable.y));
            break;
        case SDL_TEXTINPUT:
            e.Kind = T::TextInput;
            e.Text = ev.text.text;
            break;
        case SDL_TEXTEDITING:
            e.Kind = T::TextEditing;
            e.Text = ev.edit.text;
            break;
        case SDL_TEXTEDITING_EXT:
            // Compositions too long for the fixed event; SDL hands the text over to us.
            e.Kind = T::TextEditing;
            // The text is read before it is freed. With a null pointer the event still goes out,
            // its text left as it was created.
            if (ev.editExt.text != nullptr) {
                e.Text = ev.editExt.text;
                SDL_free(ev.editExt.text);
            }
            break;
        case SDL_CONTROLLERDEVICEADDED:
            // For an added device the field named which holds a device index, while for removal,
            // buttons and axes it holds the instance id. The two must not be mixed up.
            PadAdded(ev.cdevice.which, input);
            return;
        case SDL_CONTROLLERDEVICEREMOVED:
            PadRemoved(ev.cdevice.which, input);
            return;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            // Checks that the controller is one we opened, then lets PadButtonFrom fill in e.Pad.
            // The event doesn't record which controller it came from, so presses from two open
            // pads look alike to the input state.
            if (_pads.count(ev.cbutton.which) == 0 || !PadButtonFrom(ev.cbutton.button, e.Pad)) {
                return;
            }
            e.Kind = ev.type == SDL_CONTROLLERBUTTONDOWN ? T::PadButtonDown : T::PadButtonUp;
            break;
        case SDL_CONTROLLERAXISMOTION: {
            if (_pads.count(ev.caxis.which) == 0 || !PadAxisFrom(ev.caxis.axis, e.Axis)) {
                return;
            }
            e.Kind = T::PadAxisMotion;
            const bool trigger = e.Axis == PadAxis::LeftTrigger || e.Axis == PadAxis::RightTrigger;
            // Triggers rest at 0 and only go up, so a negative reading is clamped to 0. Sticks
            // keep their sign: a raw -16384 becomes -0.5.
            e.Value =
                trigger ? std::max(0.0f, AxisValue(ev.caxis.value)) : AxisValue(ev.caxis.value);
            break;
        }
        default:
            return;
    }
    // Shared exit for the cases that built an event. Each SDL event leads to at most one Apply,
    // which keeps the input in the order SDL delivered it.
    input.Apply(e);
}

}  // namespace engine::sdl
