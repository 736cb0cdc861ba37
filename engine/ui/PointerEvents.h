// Pointer events of an object as subscribable events, for game code that reacts to an area
// without being a control (a touch area reporting presses, a drag surface).
#pragma once

#include "engine/core/Event.h"
#include "engine/scene/Component.h"
#include "engine/ui/EventHandlers.h"

namespace engine::ui {

class PointerEvents : public Component,
                      public IPointerEnterHandler,
                      public IPointerExitHandler,
                      public IPointerDownHandler,
                      public IPointerUpHandler,
                      public IPointerClickHandler {
public:
    Event<const PointerEventData&> Enter;
    Event<const PointerEventData&> Exit;
    Event<const PointerEventData&> Down;
    Event<const PointerEventData&> Up;
    Event<const PointerEventData&> Click;

    void OnPointerEnter(PointerEventData& event) override { Enter.Raise(event); }
    void OnPointerExit(PointerEventData& event) override { Exit.Raise(event); }
    void OnPointerDown(PointerEventData& event) override { Down.Raise(event); }
    void OnPointerUp(PointerEventData& event) override { Up.Raise(event); }
    void OnPointerClick(PointerEventData& event) override { Click.Raise(event); }
};

// Drag events of an object (adds drag handling: presses on it start drags after the
// threshold).
class DragEvents : public Component,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
public:
    Event<const PointerEventData&> BeginDrag;
    Event<const PointerEventData&> Drag;
    Event<const PointerEventData&> EndDrag;

    void OnBeginDrag(PointerEventData& event) override { BeginDrag.Raise(event); }
    void OnDrag(PointerEventData& event) override { Drag.Raise(event); }
    void OnEndDrag(PointerEventData& event) override { EndDrag.Raise(event); }
};

}  // namespace engine::ui
