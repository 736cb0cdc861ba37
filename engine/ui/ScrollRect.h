// A scroll view: its content (usually a grid sized to its cells) moves inside a viewport by
// dragging, the wheel and inertia, with elastic or clamped ends. Positions are the content's
// anchored position; velocity is in the same units per second (negative x: moving left).
#pragma once

#include <glm/vec2.hpp>

#include <cstdint>
#include <optional>

#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/scene/Component.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

enum class MovementType : std::uint8_t {
    Unrestricted,
    Elastic,  // may be pulled past an end, springs back when let go
    Clamped,  // never past an end
};

class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
public:
    Handle<RectTransform> Content;
    // The visible window onto the content; the scroll view's own rectangle when empty.
    Handle<RectTransform> Viewport;
    bool Horizontal = true;
    bool Vertical = true;
    MovementType Movement = MovementType::Elastic;
    float Elasticity = 0.1f;  // seconds to spring back
    bool Inertia = true;
    float DecelerationRate = 0.135f;  // share of the velocity kept after one second
    float ScrollSensitivity = 60.0f;  // logical pixels per wheel step
    // Raised with the normalized position whenever the content moved.
    Event<glm::vec2> OnValueChanged;

    glm::vec2 Velocity() const { return _velocity; }
    void SetVelocity(glm::vec2 velocity) { _velocity = velocity; }
    void StopMovement() { _velocity = glm::vec2(0.0f); }
    bool IsDragging() const { return _dragging; }

    glm::vec2 ContentPosition() const;
    void SetContentPosition(glm::vec2 position);
    // 0 at the left / top end, 1 at the right / bottom end (0 when the content fits).
    std::optional<glm::vec2> NormalizedPosition() const;
    void SetNormalizedPosition(glm::vec2 position);
    // Scrolls (at once) so that the child's rectangle lies inside the viewport.
    void EnsureVisible(const RectTransform& child);

    void OnDisable() override;
    void LateUpdate() override;
    void OnInitializePotentialDrag(PointerEventData& event) override;
    void OnBeginDrag(PointerEventData& event) override;
    void OnDrag(PointerEventData& event) override;
    void OnEndDrag(PointerEventData& event) override;
    void OnScroll(PointerEventData& event) override;

    // Viewport and content extents in the content's parent's units.
    struct Bounds {
        glm::vec2 ViewMin{0.0f}, ViewMax{0.0f};
        glm::vec2 ContentMin{0.0f}, ContentMax{0.0f};
    };
    std::optional<Bounds> CurrentBounds() const;

private:
    std::optional<UiFrame> ParentFrame() const;
    // What moving the content by `delta` would leave it needing to get back inside.
    glm::vec2 OffsetFor(const Bounds& bounds, glm::vec2 delta) const;
    glm::vec2 Masked(glm::vec2 v) const { return {Horizontal ? v.x : 0.0f, Vertical ? v.y : 0.0f}; }
    void MoveTo(glm::vec2 position);

    bool _dragging = false;
    int _dragPointer = 0;
    glm::vec2 _pointerStart{0.0f};
    glm::vec2 _contentStart{0.0f};
    glm::vec2 _velocity{0.0f};
    glm::vec2 _previousPosition{0.0f};
    bool _hasPrevious = false;
};

}  // namespace engine::ui
