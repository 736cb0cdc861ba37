// Input as the engine sees it: backend-neutral events (keys, mouse, touch, text, gamepad) and
// the per-frame state built from them. The SDL window fills it from real devices; scripted
// runs and tests push the same events, so every consumer takes one path.
#pragma once

#include <glm/vec2.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class Key : std::uint16_t {
    Unknown = 0,
    // clang-format off
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    // clang-format on
    Up,
    Down,
    Left,
    Right,
    Space,
    Enter,
    Escape,
    Tab,
    Backspace,
    Delete,
    Home,
    End,
    PageUp,
    PageDown,
    LeftShift,
    RightShift,
    LeftCtrl,
    RightCtrl,
    LeftAlt,
    RightAlt,
    Minus,
    Equals,
    Count
};

// "W", "Left", "F11", "Escape", ... (the names scripts use); Unknown for anything else.
Key KeyFromName(std::string_view name);
const char* KeyName(Key key);

enum class MouseButton : std::uint8_t { Left, Right, Middle, Count };

enum class PadButton : std::uint8_t {
    A,
    B,
    X,
    Y,
    Back,
    Start,
    LeftShoulder,
    RightShoulder,
    DpadUp,
    DpadDown,
    DpadLeft,
    DpadRight,
    Count
};
enum class PadAxis : std::uint8_t {
    LeftX,
    LeftY,
    RightX,
    RightY,
    LeftTrigger,
    RightTrigger,
    Count
};

struct InputEvent {
    enum class Type : std::uint8_t {
        KeyDown,
        KeyUp,
        MouseMove,
        MouseDown,
        MouseUp,
        MouseWheel,
        TouchDown,  // Finger: id; Position in pixels
        TouchMove,
        TouchUp,
        TextInput,    // Text: committed UTF-8 (after IME composition)
        TextEditing,  // Text: the IME's composition string so far (empty: ended)
        PadButtonDown,
        PadButtonUp,
        PadAxisMotion,  // Value in [-1, 1] (triggers 0..1), y down as the device reports it
        PadConnected,
        PadDisconnected,
    };
    Type Kind = Type::KeyDown;
    Key KeyCode = Key::Unknown;
    bool Repeat = false;  // key auto-repeat
    MouseButton Button = MouseButton::Left;
    PadButton Pad = PadButton::A;
    PadAxis Axis = PadAxis::LeftX;
    float Value = 0.0f;
    glm::vec2 Position{0.0f};  // window pixels, origin top-left
    glm::vec2 Wheel{0.0f};
    std::int64_t Finger = 0;
    std::string Text;
    // A release ReleaseAll made (focus loss), not the player's: it lets go without clicking.
    bool Cancelled = false;
};

// This frame's input: what is held, what changed since the last frame and the events in order.
class InputState {
public:
    // Starts a frame: forgets the last frame's presses, releases and events.
    void BeginFrame();
    void Apply(const InputEvent& event);
    // Everything held is let go (focus loss): releases are reported as this frame's changes.
    void ReleaseAll();
    // With multi-touch off only the first finger on the screen counts: other fingers' events
    // are dropped until it lifts. On unless the game turns it off.
    void SetMultiTouch(bool on) { _multiTouch = on; }
    bool MultiTouch() const { return _multiTouch; }

    bool KeyHeld(Key key) const { return _keys[Index(key)].Held; }
    bool KeyPressed(Key key) const { return _keys[Index(key)].Pressed; }
    bool KeyReleased(Key key) const { return _keys[Index(key)].Released; }

    glm::vec2 MousePosition() const { return _mouse; }
    bool MouseHeld(MouseButton b) const { return _buttons[static_cast<int>(b)].Held; }
    bool MousePressed(MouseButton b) const { return _buttons[static_cast<int>(b)].Pressed; }
    bool MouseReleased(MouseButton b) const { return _buttons[static_cast<int>(b)].Released; }
    glm::vec2 WheelDelta() const { return _wheel; }

    bool PadConnected() const { return _padCount > 0; }
    float PadAxisValue(PadAxis axis) const { return _axes[static_cast<int>(axis)]; }
    bool PadHeld(PadButton b) const { return _pad[static_cast<int>(b)].Held; }
    bool PadPressed(PadButton b) const { return _pad[static_cast<int>(b)].Pressed; }

    // Committed text of this frame, and the IME's current composition.
    const std::string& TextThisFrame() const { return _text; }
    const std::string& Composition() const { return _composition; }

    const std::vector<InputEvent>& Events() const { return _events; }

private:
    struct Flag {
        bool Held = false;
        bool Pressed = false;
        bool Released = false;
    };
    static int Index(Key key) {
        const int i = static_cast<int>(key);
        return i >= 0 && i < static_cast<int>(Key::Count) ? i : 0;
    }
    bool TakesTouch(const InputEvent& e);
    static void Press(Flag& f);
    static void Release(Flag& f);

    std::array<Flag, static_cast<int>(Key::Count)> _keys{};
    std::array<Flag, static_cast<int>(MouseButton::Count)> _buttons{};
    std::array<Flag, static_cast<int>(PadButton::Count)> _pad{};
    std::array<float, static_cast<int>(PadAxis::Count)> _axes{};
    int _padCount = 0;
    bool _multiTouch = true;
    bool _fingerDown = false;  // the finger that counts while multi-touch is off
    std::int64_t _finger = 0;
    glm::vec2 _mouse{-1.0f};
    glm::vec2 _wheel{0.0f};
    std::string _text;
    std::string _composition;
    std::vector<InputEvent> _events;
};

// The process's input state: read by game code and the UI kit, written by the window (or a
// script, or a test).
InputState& CurrentInput();

}  // namespace engine
