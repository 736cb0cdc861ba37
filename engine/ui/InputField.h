// A single-line text entry: UTF-8 editing by code point (caret, backspace, delete, home, end),
// committed and composing IME text, a character limit, a placeholder while empty, and the
// window's text input switched on with the caret's area while editing.
#pragma once

#include <glm/vec4.hpp>

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace engine::ui {

class InputField : public Selectable,
                   public IPointerClickHandler,
                   public ISubmitHandler,
                   public IKeyboardHandler {
public:
    Handle<Text> TextComponent;      // shows the value (and the composition while editing)
    Handle<Text> Placeholder;        // shown while there is nothing to show
    std::size_t CharacterLimit = 0;  // code points; 0: none
    glm::vec4 CaretColor{1.0f};
    float CaretWidth = 2.0f;  // logical pixels

    Event<const std::string&> OnValueChanged;
    // Editing ended (Enter, a click elsewhere, pad A, Escape after reverting).
    Event<const std::string&> OnEndEdit;
    // Enter or pad A ended the editing.
    Event<const std::string&> OnSubmitted;

    const std::string& Value() const { return _value; }
    // Invalid bytes and control characters are dropped, the limit applies.
    void SetValue(std::string_view value);
    void SetValueWithoutNotify(std::string_view value);
    bool IsEditing() const { return _editing; }
    void BeginEdit();
    // With `revert` the value returns to what it was when editing began.
    void EndEdit(bool revert = false);
    std::size_t CaretPosition() const { return _caret; }  // code points from the start
    void SetCaretPosition(std::size_t position);
    const std::string& Composition() const { return _composition; }

    void OnDisable() override;
    void LateUpdate() override;
    void OnPointerClick(PointerEventData& event) override;
    void OnSubmit(BaseEventData& event) override;
    void OnDeselect(BaseEventData& event) override;
    bool WantsKeyboard() const override { return _editing; }
    void OnKeyboardEvent(const InputEvent& event) override;
    void DrawAfterChildren(const UiFrame& frame, DrawContext& context) override;

private:
    void Assign(std::string value, bool notify);
    void Insert(std::string_view text);
    void EraseAt(std::size_t codePoint);
    void RefreshDisplay();
    void KeepCaretInView();
    // The caret's window rectangle (x, y, w, h) and the composition's span, for drawing.
    struct CaretGeometry {
        glm::vec4 Caret{0.0f};
        float CompositionX0 = 0.0f;
        float CompositionX1 = 0.0f;
        float Baseline = 0.0f;
    };
    std::optional<CaretGeometry> Geometry() const;
    void UpdateTextInputArea();
    double Now() const;

    std::string _value;
    std::string _valueAtBegin;
    std::string _composition;
    std::size_t _caret = 0;
    bool _editing = false;
    double _caretMovedAt = 0.0;
    glm::vec4 _textInputArea{-1.0f};
};

}  // namespace engine::ui
