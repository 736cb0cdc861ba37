// Input field editing, display and caret.
#include "engine/ui/InputField.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/platform/Window.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Utf8.h"

namespace engine::ui {

double InputField::Now() const {
    Engine* engine = Engine::Current();
    // Without an engine the clock stands at 0, and the caret then simply stays visible.
    return engine != nullptr ? engine->GetTime().UnscaledTime : 0.0;
}

void InputField::SetValue(std::string_view value) {
    Assign(CleanUtf8Line(value), true);
}

void InputField::SetValueWithoutNotify(std::string_view value) {
    Assign(CleanUtf8Line(value), false);
}

// Each change of _value goes through here, which keeps the limit, the caret range and the shown
// text in step. It does not clean the text; callers pass text that has been through CleanUtf8Line.
void InputField::Assign(std::string value, bool notify) {
    if (CharacterLimit > 0) {
        value = std::string(FirstCodePoints(value, CharacterLimit));
    }
    const bool changed = value != _value;
    _value = std::move(value);
    // A shorter value may leave the caret past its end. Outside editing the caret always goes to
    // the end instead.
    _caret = std::min(_caret, CodePointCount(_value));
    if (!_editing) {
        _caret = CodePointCount(_value);
    }
    // The display is updated before the event, so a handler sees the text component already
    // showing the new value.
    RefreshDisplay();
    if (changed && notify) {
        OnValueChanged.Raise(_value);
    }
}

void InputField::SetCaretPosition(std::size_t position) {
    _caret = std::min(position, CodePointCount(_value));
    _caretMovedAt = Now();
    RefreshDisplay();
}

void InputField::BeginEdit() {
    // Calling this while editing changes nothing, so the value kept for a revert stays the one
    // from the real start.
    if (_editing || !IsActiveAndEnabled() || !IsInteractable()) {
        return;
    }
    _editing = true;
    _valueAtBegin = _value;
    _composition.clear();
    _caret = CodePointCount(_value);
    _caretMovedAt = Now();
    // Forces the first StartTextInput: a caret is at least 1 pixel wide, so its width differs from
    // -1 by 2 or more, above the threshold in UpdateTextInputArea.
    _textInputArea = glm::vec4(-1.0f);
    RefreshDisplay();
    UpdateTextInputArea();
}

void InputField::EndEdit(bool revert) {
    if (!_editing) {
        return;
    }
    // Cleared before the events are raised, so a handler that causes another EndEdit finds nothing
    // to do and OnEndEdit is not raised twice.
    _editing = false;
    _composition.clear();
    CurrentWindow().StopTextInput();
    if (revert) {
        // Notifies like an edit, so listeners to OnValueChanged hear of the restored value before
        // OnEndEdit.
        Assign(_valueAtBegin, true);
    }
    RefreshDisplay();
    OnEndEdit.Raise(_value);
}

void InputField::Insert(std::string_view text) {
    std::string clean = CleanUtf8Line(text);
    if (CharacterLimit > 0) {
        const std::size_t have = CodePointCount(_value);
        // The inserted text is cut, not the tail of the existing value. With a limit of 10 and 8
        // code points present, "abcde" is inserted as "ab"; leaving it to Assign would push old
        // text off the end.
        const std::size_t room = have >= CharacterLimit ? 0 : CharacterLimit - have;
        clean = std::string(FirstCodePoints(clean, room));
    }
    if (clean.empty()) {
        return;
    }
    // The caret counts code points while std::string works in bytes, and one code point can take
    // up to four bytes.
    const std::size_t at = ByteOffsetOfCodePoint(_value, _caret);
    std::string next = _value;
    next.insert(at, clean);
    // Moved before Assign, which clamps it against the new, longer value and redraws from it.
    // Inserting "xy" into "abcd" at caret 2 gives caret 4.
    _caret += CodePointCount(clean);
    _caretMovedAt = Now();
    Assign(std::move(next), true);
}

void InputField::EraseAt(std::size_t codePoint) {
    // Makes Delete at the end of the text a no-op.
    if (codePoint >= CodePointCount(_value)) {
        return;
    }
    const std::size_t begin = ByteOffsetOfCodePoint(_value, codePoint);
    const std::size_t end = ByteOffsetOfCodePoint(_value, codePoint + 1);
    std::string next = _value;
    next.erase(begin, end - begin);
    // Serves both keys: with the caret at 3, Backspace erases code point 2 and the caret drops to
    // 2, while Delete erases code point 3 and the caret stays.
    _caret = std::min(_caret, codePoint);
    _caretMovedAt = Now();
    Assign(std::move(next), true);
}

void InputField::OnKeyboardEvent(const InputEvent& e) {
    using T = InputEvent::Type;
    switch (e.Kind) {
        case T::TextInput:
            // The committed text replaces the composition, so it is cleared first and Insert's
            // refresh does not show both.
            _composition.clear();
            Insert(e.Text);
            return;
        case T::TextEditing:
            // Kept apart from _value until it is committed, so it raises no OnValueChanged.
            _composition = CleanUtf8Line(e.Text);
            RefreshDisplay();
            return;
        case T::KeyDown:
            break;
        default:
            return;
    }
    if (!_composition.empty()) {
        return;  // the IME edits its composition itself
    }
    const std::size_t count = CodePointCount(_value);
    switch (e.KeyCode) {
        case Key::Backspace:
            if (_caret > 0) {
                EraseAt(_caret - 1);
            }
            break;
        case Key::Delete:
            EraseAt(_caret);
            break;
        case Key::Left:
            SetCaretPosition(_caret > 0 ? _caret - 1 : 0);
            break;
        case Key::Right:
            SetCaretPosition(std::min(_caret + 1, count));
            break;
        case Key::Home:
            SetCaretPosition(0);
            break;
        case Key::End:
            SetCaretPosition(count);
            break;
        case Key::Enter:
            // Enter can also start the editing through OnSubmit. Ignoring repeats keeps that same
            // held press from ending it again.
            if (!e.Repeat) {
                EndEdit();
                OnSubmitted.Raise(_value);
            }
            break;
        case Key::Escape:
            if (!e.Repeat) {
                EndEdit(true);
            }
            break;
        default:
            break;
    }
}

void InputField::OnPointerClick(PointerEventData& event) {
    if (event.Button != MouseButton::Left || !IsInteractable()) {
        return;
    }
    // Does nothing if editing is already under way; the click then only moves the caret.
    BeginEdit();
    // The caret goes to the stop nearest the click.
    const Text* text = TextComponent.Get();
    const RectTransform* rect =
        text != nullptr ? text->GetGameObject().GetComponent<RectTransform>() : nullptr;
    const std::optional<UiFrame> frame = rect != nullptr ? rect->Frame() : std::nullopt;
    // An open composition hangs on the caret, so a click leaves the caret where it is.
    if (!frame || !_composition.empty()) {
        return;
    }
    const TextPlacement placement = text->Place(*frame);
    const std::vector<float>& stops = placement.Layout.CaretStops;
    std::size_t best = 0;
    // The index of a stop is used directly as a caret position. With the origin at 100, stops 0,
    // 10 and 22 and a click at 117, the distances are 17, 7 and 5, so the caret goes to 2. A tie
    // keeps the earlier stop.
    for (std::size_t i = 1; i < stops.size(); ++i) {
        if (std::abs(placement.Origin.x + stops[i] - event.Position.x) <
            std::abs(placement.Origin.x + stops[best] - event.Position.x)) {
            best = i;
        }
    }
    SetCaretPosition(best);
}

void InputField::OnSubmit(BaseEventData& event) {
    event.Used = true;
    // Submit works as a toggle: it starts the editing, and the next one ends it and reports the
    // value.
    if (_editing) {
        EndEdit();
        OnSubmitted.Raise(_value);
    } else {
        BeginEdit();
    }
}

void InputField::OnDeselect(BaseEventData& event) {
    Selectable::OnDeselect(event);
    EndEdit();
}

void InputField::OnDisable() {
    // Switches the window's text input off before the control is disabled; the value typed so far
    // is kept.
    EndEdit();
    Selectable::OnDisable();
}

void InputField::RefreshDisplay() {
    const bool empty = _value.empty() && _composition.empty();
    if (Text* text = TextComponent.Get()) {
        if (_composition.empty()) {
            text->Content = _value;
        } else {
            const std::size_t at = ByteOffsetOfCodePoint(_value, _caret);
            // The composition is spliced in for display only: "abcd" with the caret at 2 and
            // composition "XY" shows "abXYcd".
            text->Content = _value.substr(0, at) + _composition + _value.substr(at);
        }
        text->ClipToRect = true;
    }
    if (Text* placeholder = Placeholder.Get()) {
        placeholder->SetEnabled(empty);
    }
}

std::optional<InputField::CaretGeometry> InputField::Geometry() const {
    const Text* text = TextComponent.Get();
    const RectTransform* rect =
        text != nullptr ? text->GetGameObject().GetComponent<RectTransform>() : nullptr;
    const std::optional<UiFrame> frame = rect != nullptr ? rect->Frame() : std::nullopt;
    if (!frame) {
        return std::nullopt;
    }
    const TextPlacement placement = text->Place(*frame);
    const std::vector<float>& stops = placement.Layout.CaretStops;
    const std::size_t compositionLength = CodePointCount(_composition);
    // The index is clamped to the last stop, and without stops the text's origin serves, so an
    // empty layout still has a caret.
    const auto stopX = [&](std::size_t i) {
        return placement.Origin.x + (stops.empty() ? 0.0f : stops[std::min(i, stops.size() - 1)]);
    };
    const float lineHeight = render::CurrentFonts().LineHeight(placement.PixelSize);
    CaretGeometry g;
    const float width = std::max(1.0f, CaretWidth * frame->UniformScale());
    // The caret stands after the composition: with _caret at 2 and 3 composed code points it uses
    // stop 5, and the underline runs from stop 2 to stop 5.
    g.Caret = {stopX(_caret + compositionLength), placement.Origin.y, width, lineHeight};
    g.CompositionX0 = stopX(_caret);
    g.CompositionX1 = stopX(_caret + compositionLength);
    g.Baseline = placement.Origin.y + lineHeight * 0.92f;
    return g;
}

void InputField::KeepCaretInView() {
    Text* text = TextComponent.Get();
    const RectTransform* rect =
        text != nullptr ? text->GetGameObject().GetComponent<RectTransform>() : nullptr;
    const std::optional<UiFrame> frame = rect != nullptr ? rect->Frame() : std::nullopt;
    // Only start-aligned text is scrolled.
    if (!frame || text->AlignX != render::TextAlign::Start) {
        return;
    }
    // Keeps the divisions below away from a zero scale.
    const float s = std::max(frame->UniformScale(), 1e-6f);
    const std::optional<CaretGeometry> g = Geometry();
    if (!g) {
        return;
    }
    const render::RectPx box = frame->PixelRect();
    // Caret position as if not scrolled, in logical pixels from the text's left edge.
    const float caret = (g->Caret.x - box.X) / s + text->ScrollX;
    // Leaves room for the caret itself at the right edge. With a box at 100, 400 wide, scale 2,
    // caret at 700 and ScrollX 50, the caret is at 350 and the width is 198, so ScrollX becomes
    // 152.
    const float width = box.W / s - CaretWidth;
    if (caret - text->ScrollX > width) {
        text->ScrollX = caret - width;
    } else if (caret < text->ScrollX) {
        text->ScrollX = caret;
    }
    text->ScrollX = std::max(0.0f, text->ScrollX);
}

void InputField::UpdateTextInputArea() {
    if (!_editing) {
        return;
    }
    const std::optional<CaretGeometry> g = Geometry();
    const glm::vec4 area = g ? g->Caret : glm::vec4(0.0f);
    const glm::vec4 d = glm::abs(area - _textInputArea);
    // Changes of a pixel or less are ignored, so the window is not called each frame for a caret
    // that rests.
    if (std::max(std::max(d.x, d.y), std::max(d.z, d.w)) > 1.0f) {
        _textInputArea = area;
        CurrentWindow().StartTextInput(area);  // also moves the IME's candidate window
    }
}

void InputField::LateUpdate() {
    Selectable::LateUpdate();
    if (_editing) {
        // Scrolling comes first, since the area sent to the window is computed from the scrolled
        // text.
        KeepCaretInView();
        UpdateTextInputArea();
    }
}

void InputField::DrawAfterChildren(const UiFrame& frame, DrawContext& context) {
    Selectable::DrawAfterChildren(frame, context);
    if (!_editing) {
        return;
    }
    const std::optional<CaretGeometry> g = Geometry();
    if (!g) {
        return;
    }
    // Not null here, because Geometry has just found both this text and its RectTransform.
    const Text* text = TextComponent.Get();
    const render::RectPx clip =
        text->GetGameObject().GetComponent<RectTransform>()->PixelRect().value_or(render::RectPx{});
    if (!_composition.empty()) {
        // The composition is underlined, so the player sees what is not committed yet.
        render::UiQuad underline;
        underline.Rect = {g->CompositionX0, g->Baseline, g->CompositionX1 - g->CompositionX0,
                          std::max(1.0f, g->Caret.z * 0.75f)};
        underline.Color = text->DrawColor();
        underline.Clipped = true;
        underline.ClipRect = clip;
        context.Add(underline);
    }
    // Blinks once a second; steady for half a second after each edit or move.
    const double since = Now() - _caretMovedAt;
    // Time 1.2 after the last move leaves 0.2 and shows the caret; 1.7 leaves 0.7 and hides it.
    if (since < 0.5 || std::fmod(since, 1.0) < 0.5) {
        render::UiQuad caret;
        caret.Rect = {g->Caret.x, g->Caret.y, g->Caret.z, g->Caret.w};
        caret.Color = CaretColor;
        caret.Clipped = true;
        // Widened by one caret width on each side, so the caret is not cut off at the first or
        // last stop.
        caret.ClipRect = {clip.X - g->Caret.z, clip.Y, clip.W + 2 * g->Caret.z, clip.H};
        context.Add(caret);
    }
}

}  // namespace engine::ui
