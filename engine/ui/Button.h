// A push button: clicks by pointer (released over it) or by submit (Enter, Space, pad A).
// The game's own press effects sit beside it on the same object and receive the same pointer
// events.
#pragma once

#include "engine/core/Event.h"
#include "engine/ui/Selectable.h"

namespace engine::ui {

class Button : public Selectable, public IPointerClickHandler, public ISubmitHandler {
public:
    Event<> OnClick;

    void OnPointerClick(PointerEventData& event) override;
    void OnSubmit(BaseEventData& event) override;

    // Clicks as a pointer would (scripts, tests); nothing when not interactable.
    void Press();
};

}  // namespace engine::ui
