// Button clicks.
#include "engine/ui/Button.h"

namespace engine::ui {

// Funnels pointer clicks and submits into Press, which raises OnClick only while the button is
// active, enabled and interactable.
void Button::Press() {
    if (IsActiveAndEnabled() && IsInteractable()) {
        OnClick.Raise();
    }
}

void Button::OnPointerClick(PointerEventData& event) {
    if (event.Button == MouseButton::Left) {
        Press();
    }
}

void Button::OnSubmit(BaseEventData& event) {
    event.Used = true;
    Press();
}

}  // namespace engine::ui
