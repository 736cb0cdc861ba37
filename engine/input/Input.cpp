// Per-frame input state from backend-neutral events; key names for scripts.
#include "engine/input/Input.h"

#include <algorithm>
#include <cctype>

namespace engine {

namespace {

// Builds the input state from a stream of events and maps keys to names and back. BeginFrame
// clears what belongs to one frame, then Apply turns each event into flag, pointer, text or axis
// changes and records it for readers who need the order. ReleaseAll feeds made-up releases through
// Apply, so flags and event list agree. The name table is indexed by Key value, so its order must
// be the enum's.
constexpr const char* kKeyNames[] = {
    "Unknown",
    // clang-format off
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R",
    "S", "T", "U", "V", "W", "X", "Y", "Z",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    // clang-format on
    "Up",
    "Down",
    "Left",
    "Right",
    "Space",
    "Enter",
    "Escape",
    "Tab",
    "Backspace",
    "Delete",
    "Home",
    "End",
    "PageUp",
    "PageDown",
    "LeftShift",
    "RightShift",
    "LeftCtrl",
    "RightCtrl",
    "LeftAlt",
    "RightAlt",
    "Minus",
    "Equals",
};
// Catches a missing or extra name, but not two swapped ones: a new key must go at the same place
// in both lists.
static_assert(sizeof(kKeyNames) / sizeof(kKeyNames[0]) == static_cast<int>(Key::Count),
              "every key has a name");

// The size check comes first because std::equal reads b as far as a is long. The casts are needed
// because tolower is undefined for negative char values.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

// Tries the table from index 1, then the two aliases: "left" gives Key::Left, "ESC" falls through
// the loop and gives Key::Escape.
Key KeyFromName(std::string_view name) {
    for (int i = 1; i < static_cast<int>(Key::Count); ++i) {
        if (SameIgnoringCase(name, kKeyNames[i])) {
            return static_cast<Key>(i);
        }
    }
    if (SameIgnoringCase(name, "Esc")) {
        return Key::Escape;
    }
    if (SameIgnoringCase(name, "Return")) {
        return Key::Enter;
    }
    return Key::Unknown;
}

// Values outside the table, Key::Count included, give "Unknown", so the result is never null.
const char* KeyName(Key key) {
    const int i = static_cast<int>(key);
    return i >= 0 && i < static_cast<int>(Key::Count) ? kKeyNames[i] : kKeyNames[0];
}

// Pressed marks only the change from up to down, so auto-repeat on a held key doesn't press it
// again. A tap within one frame ends with Pressed and Released both set and Held false.
void InputState::Press(Flag& f) {
    if (!f.Held) {
        f.Pressed = true;
    }
    f.Held = true;
}

void InputState::Release(Flag& f) {
    if (f.Held) {
        f.Released = true;
    }
    f.Held = false;
}

// Held flags, pointer position, axes and composition carry over. Call it before the frame's events
// are applied, or their changes are lost.
void InputState::BeginFrame() {
    for (Flag& f : _keys) {
        f.Pressed = f.Released = false;
    }
    for (Flag& f : _buttons) {
        f.Pressed = f.Released = false;
    }
    for (Flag& f : _pad) {
        f.Pressed = f.Released = false;
    }
    _wheel = glm::vec2(0.0f);
    _text.clear();
    _events.clear();
}

// Decides whether a touch event counts, and tracks the chosen finger. With multi-touch off, if
// finger 5 is down and 7 lands, 7 is dropped; after 5 lifts, 7's moves are still dropped until a
// new TouchDown.
bool InputState::TakesTouch(const InputEvent& e) {
    using T = InputEvent::Type;
    if (_multiTouch) {
        return true;
    }
    if (e.Kind == T::TouchDown && !_fingerDown) {
        _fingerDown = true;
        _finger = e.Finger;
        return true;
    }
    if (!_fingerDown || e.Finger != _finger) {
        return false;
    }
    if (e.Kind == T::TouchUp) {
        _fingerDown = false;
    }
    return true;
}

void InputState::Apply(const InputEvent& e) {
    using T = InputEvent::Type;
    // A dropped touch leaves before the switch, so it changes no state and isn't in Events()
    // either.
    if ((e.Kind == T::TouchDown || e.Kind == T::TouchMove || e.Kind == T::TouchUp) &&
        !TakesTouch(e)) {
        return;
    }
    switch (e.Kind) {
        case T::KeyDown:
            if (e.KeyCode != Key::Unknown) {
                Press(_keys[Index(e.KeyCode)]);
            }
            break;
        case T::KeyUp:
            if (e.KeyCode != Key::Unknown) {
                Release(_keys[Index(e.KeyCode)]);
            }
            break;
        case T::MouseMove:
        case T::TouchMove:
            _mouse = e.Position;
            break;
        case T::MouseDown:
        case T::TouchDown:
            _mouse = e.Position;
            // A finger acts as the left button, so code that reads the mouse also works with
            // touch.
            Press(
                _buttons[static_cast<int>(e.Kind == T::TouchDown ? MouseButton::Left : e.Button)]);
            break;
        case T::MouseUp:
        case T::TouchUp:
            _mouse = e.Position;
            Release(
                _buttons[static_cast<int>(e.Kind == T::TouchUp ? MouseButton::Left : e.Button)]);
            break;
        case T::MouseWheel:
            // Summed, since several wheel events can arrive in one frame.
            _wheel += e.Wheel;
            break;
        case T::TextInput:
            _text += e.Text;
            // A commit ends the composition, so the same text isn't shown twice.
            _composition.clear();
            break;
        case T::TextEditing:
            _composition = e.Text;
            break;
        case T::PadButtonDown:
            Press(_pad[static_cast<int>(e.Pad)]);
            break;
        case T::PadButtonUp:
            Release(_pad[static_cast<int>(e.Pad)]);
            break;
        case T::PadAxisMotion:
            _axes[static_cast<int>(e.Axis)] = std::clamp(e.Value, -1.0f, 1.0f);
            break;
        case T::PadConnected:
            ++_padCount;
            break;
        case T::PadDisconnected:
            // Kept at zero or above: a stray disconnect at -1 would make the next connect count as
            // no pad.
            _padCount = std::max(0, _padCount - 1);
            // All pads share one set of flags and axes, so they are let go only when the last pad
            // leaves. These releases set flags but add no PadButtonUp events.
            if (_padCount == 0) {
                _axes.fill(0.0f);
                for (Flag& f : _pad) {
                    Release(f);
                }
            }
            break;
    }
    _events.push_back(e);
}

void InputState::ReleaseAll() {
    for (int i = 0; i < static_cast<int>(Key::Count); ++i) {
        if (_keys[i].Held) {
            InputEvent up;
            up.Cancelled = true;
            up.Kind = InputEvent::Type::KeyUp;
            up.KeyCode = static_cast<Key>(i);
            Apply(up);
        }
    }
    for (int i = 0; i < static_cast<int>(MouseButton::Count); ++i) {
        if (_buttons[i].Held) {
            InputEvent up;
            up.Cancelled = true;
            up.Kind = InputEvent::Type::MouseUp;
            up.Button = static_cast<MouseButton>(i);
            // Apply copies the position, so without this the pointer would jump to the event's
            // default of (0, 0).
            up.Position = _mouse;
            Apply(up);
        }
    }
    for (int i = 0; i < static_cast<int>(PadButton::Count); ++i) {
        if (_pad[i].Held) {
            InputEvent up;
            up.Cancelled = true;
            up.Kind = InputEvent::Type::PadButtonUp;
            up.Pad = static_cast<PadButton>(i);
            Apply(up);
        }
    }
    _axes.fill(0.0f);
    _composition.clear();
    // The finger's own TouchUp may never come; left set, this would keep other fingers locked out.
    _fingerDown = false;
}

InputState& CurrentInput() {
    static InputState state;
    return state;
}

}  // namespace engine
