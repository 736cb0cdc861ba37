// A screen area that reports pointers going down on it and coming up again (the steering area
// of the battle; the movement guide listens).
#pragma once

#include <glm/vec2.hpp>

#include "engine/core/Event.h"
#include "engine/scene/Component.h"
#include "engine/ui/EventHandlers.h"

namespace game {

class MyPointerInput : public engine::Component,
                       public engine::ui::IPointerDownHandler,
                       public engine::ui::IPointerUpHandler {
public:
    // The pointer's window position, in subscription order.
    engine::Event<glm::vec2> PointerDownEvent;
    engine::Event<glm::vec2> PointerUpEvent;

    void OnPointerDown(engine::ui::PointerEventData& event) override {
        PointerDownEvent.Raise(event.Position);
    }
    void OnPointerUp(engine::ui::PointerEventData& event) override {
        PointerUpEvent.Raise(event.Position);
    }
};

}  // namespace game
