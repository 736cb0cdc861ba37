// Scroll view movement: drags with rubber banding, spring back, inertia, wheel steps.
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/UiLayout.h"

namespace engine::ui {

namespace {

// How far a pull of `over` past the end shows: less and less the further it goes.
float RubberDelta(float over, float viewSize) {
    // Written as a negated comparison so that a NaN size is refused along with zero and negative
    // ones, before the division below.
    if (!(viewSize > 0.0f)) {
        return 0.0f;
    }
    // The result nears viewSize but does not reach it, and keeps the sign of `over`. For a view of
    // 100, a pull of 100 shows 100 * (1 - 1 / 1.55), about 35.5, and a pull of 200 about 52.4.
    return (1.0f - 1.0f / (std::abs(over) * 0.55f / viewSize + 1.0f)) * viewSize *
           (over < 0.0f ? -1.0f : 1.0f);
}

// A critically damped spring toward `target`, reaching it in about `smoothTime`.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    // The floor keeps omega finite when the smoothing time is zero.
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * dt;
    const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    // From 100 toward 0 at rest, with smoothTime 0.1 and dt 0.016: omega is 20, e about 0.726,
    // temp 32, so the new value is 132 * 0.726, about 95.9, and the velocity about -465.
    float out = target + (change + temp) * e;
    if ((target - current > 0.0f) == (out > target)) {  // never overshoot
        out = target;
        velocity = 0.0f;
    }
    return out;
}

// Unscaled time keeps lists moving while game time is slowed or stopped. Without an engine the
// zero makes LateUpdate skip its work.
float UnscaledDelta() {
    Engine* engine = Engine::Current();
    return engine != nullptr ? engine->GetTime().UnscaledDeltaTime : 0.0f;
}

}  // namespace

glm::vec2 ScrollRect::ContentPosition() const {
    const RectTransform* content = Content.Get();
    return content != nullptr ? content->AnchoredPosition() : glm::vec2(0.0f);
}

// Sets no limit and leaves the velocity alone, unlike SetNormalizedPosition; a position past an
// end is brought back later by LateUpdate when the movement type has ends.
void ScrollRect::SetContentPosition(glm::vec2 position) {
    MoveTo(position);
}

// Drags, wheel steps, inertia and the position setters all move the content through here, so the
// change event is raised in one place.
void ScrollRect::MoveTo(glm::vec2 position) {
    RectTransform* content = Content.Get();
    if (content == nullptr) {
        return;
    }
    // LateUpdate calls this even for a list at rest; the early return keeps it from raising an
    // event every frame.
    if (content->AnchoredPosition() == position) {
        return;
    }
    content->SetAnchoredPosition(position);
    // Computed after the write, so listeners get the new position. If no bounds can be computed
    // the move still stands, but no event is raised.
    if (auto normalized = NormalizedPosition()) {
        OnValueChanged.Raise(*normalized);
    }
}

// The content's anchored position is measured in its parent's units, so pointer positions and
// rectangles are brought into this frame before they are compared or added to it.
std::optional<UiFrame> ScrollRect::ParentFrame() const {
    const RectTransform* content = Content.Get();
    const Transform* parent = content != nullptr ? content->GetTransform().Parent() : nullptr;
    if (parent == nullptr) {
        return std::nullopt;
    }
    return FrameOf(parent->GetGameObject(), CurrentViewport());
}

std::optional<ScrollRect::Bounds> ScrollRect::CurrentBounds() const {
    const RectTransform* content = Content.Get();
    const RectTransform* view = Viewport.Get();
    if (view == nullptr) {
        view = GetGameObject().GetComponent<RectTransform>();
    }
    const std::optional<UiFrame> parent = ParentFrame();
    if (content == nullptr || view == nullptr || !parent) {
        return std::nullopt;
    }
    const std::optional<render::RectPx> viewPx = view->PixelRect();
    const std::optional<UiFrame> contentFrame = content->Frame();
    if (!viewPx || !contentFrame) {
        return std::nullopt;
    }
    const render::RectPx contentPx = contentFrame->PixelRect();
    Bounds b;
    // View and content may have different scales, so both go through window pixels into the
    // parent's units. Differences between these bounds can then be added straight to the content's
    // position.
    b.ViewMin = parent->ToLocal({viewPx->X, viewPx->Y});
    b.ViewMax = parent->ToLocal({viewPx->X + viewPx->W, viewPx->Y + viewPx->H});
    b.ContentMin = parent->ToLocal({contentPx.X, contentPx.Y});
    b.ContentMax = parent->ToLocal({contentPx.X + contentPx.W, contentPx.Y + contentPx.H});
    // Content smaller than the view counts as view-sized, sitting at its pivot's side.
    const glm::vec2 viewSize = b.ViewMax - b.ViewMin;
    const glm::vec2 contentSize = b.ContentMax - b.ContentMin;
    const glm::vec2 pivot = content->Pivot;
    for (int axis = 0; axis < 2; ++axis) {
        const float excess = viewSize[axis] - contentSize[axis];
        if (excess > 0.0f) {
            // View 100 and content 60 leave an excess of 40: pivot 0 adds it all at the far end,
            // pivot 0.5 adds 20 on each side. The scroll range becomes zero.
            b.ContentMin[axis] -= excess * pivot[axis];
            b.ContentMax[axis] += excess * (1.0f - pivot[axis]);
        }
    }
    return b;
}

glm::vec2 ScrollRect::OffsetFor(const Bounds& b, glm::vec2 delta) const {
    glm::vec2 offset{0.0f};
    if (Movement == MovementType::Unrestricted) {
        return offset;
    }
    for (int axis = 0; axis < 2; ++axis) {
        if ((axis == 0 && !Horizontal) || (axis == 1 && !Vertical)) {
            continue;
        }
        // With view 0 to 100 and content 0 to 300, a delta of 20 gives minOffset -20, and a delta
        // of -250 gives maxOffset 50. The small tolerance below keeps rounding errors from
        // counting as an overrun.
        const float minOffset = b.ViewMin[axis] - (b.ContentMin[axis] + delta[axis]);
        const float maxOffset = b.ViewMax[axis] - (b.ContentMax[axis] + delta[axis]);
        if (minOffset < -0.001f) {
            offset[axis] = minOffset;  // the content's start is inside the view: pull it back
        } else if (maxOffset > 0.001f) {
            offset[axis] = maxOffset;  // its end is inside the view
        }
    }
    return offset;
}

std::optional<glm::vec2> ScrollRect::NormalizedPosition() const {
    const std::optional<Bounds> b = CurrentBounds();
    if (!b) {
        return std::nullopt;
    }
    glm::vec2 t{0.0f};
    for (int axis = 0; axis < 2; ++axis) {
        const float range =
            (b->ContentMax[axis] - b->ContentMin[axis]) - (b->ViewMax[axis] - b->ViewMin[axis]);
        // View 0 to 100 and content -50 to 250 give 50 / 200 = 0.25. The value is not clamped, so
        // it leaves 0 to 1 while the content is pulled past an end.
        t[axis] = range > 0.001f ? (b->ViewMin[axis] - b->ContentMin[axis]) / range : 0.0f;
    }
    return t;
}

void ScrollRect::SetNormalizedPosition(glm::vec2 target) {
    const std::optional<Bounds> b = CurrentBounds();
    if (!b) {
        return;
    }
    glm::vec2 position = ContentPosition();
    for (int axis = 0; axis < 2; ++axis) {
        const float range =
            (b->ContentMax[axis] - b->ContentMin[axis]) - (b->ViewMax[axis] - b->ViewMin[axis]);
        if (range > 0.001f && ((axis == 0 && Horizontal) || (axis == 1 && Vertical))) {
            // The inverse of NormalizedPosition: with a range of 200 and the view starting at 0, a
            // target of 0.5 wants the content's start at -100. Locked axes and those with nothing
            // to scroll keep their position.
            const float wantMin = b->ViewMin[axis] - std::clamp(target[axis], 0.0f, 1.0f) * range;
            position[axis] += wantMin - b->ContentMin[axis];
        }
    }
    // Leftover velocity would carry the content away from the requested place in the next
    // LateUpdate.
    StopMovement();
    MoveTo(position);
}

void ScrollRect::EnsureVisible(const RectTransform& child) {
    const std::optional<Bounds> b = CurrentBounds();
    const std::optional<UiFrame> parent = ParentFrame();
    const std::optional<render::RectPx> px = child.PixelRect();
    if (!b || !parent || !px) {
        return;
    }
    const glm::vec2 lo = parent->ToLocal({px->X, px->Y});
    const glm::vec2 hi = parent->ToLocal({px->X + px->W, px->Y + px->H});
    glm::vec2 delta{0.0f};
    for (int axis = 0; axis < 2; ++axis) {
        if (lo[axis] < b->ViewMin[axis]) {
            delta[axis] = b->ViewMin[axis] - lo[axis];
        } else if (hi[axis] > b->ViewMax[axis]) {
            // A child larger than the view is aligned by its start, not its end: view 0 to 100 and
            // child 50 to 250 give max(-150, -50) = -50.
            delta[axis] = std::max(b->ViewMax[axis] - hi[axis], b->ViewMin[axis] - lo[axis]);
        }
    }
    delta = Masked(delta);
    // Trims the move so that showing a child near an end does not pull the content inside the
    // view. It must follow the mask, since it judges the move that will really be made.
    delta += OffsetFor(*b, delta);
    StopMovement();
    MoveTo(ContentPosition() + delta);
}

void ScrollRect::OnDisable() {
    // A drag flag left set would keep LateUpdate in its dragging branch after the view is enabled
    // again, with no spring or glide.
    _dragging = false;
    StopMovement();
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& /*event*/) {
    StopMovement();  // a finger put down catches a gliding list
}

void ScrollRect::OnBeginDrag(PointerEventData& event) {
    const std::optional<UiFrame> parent = ParentFrame();
    if (event.Button != MouseButton::Left || !parent || Content.Get() == nullptr) {
        return;
    }
    _dragging = true;
    // OnDrag and OnEndDrag compare against this id, so another pointer can neither move the
    // content nor end the drag.
    _dragPointer = event.PointerId;
    // From where the finger went down, so the threshold's distance is not lost.
    _pointerStart = parent->ToLocal(event.PressPosition);
    _contentStart = ContentPosition();
}

void ScrollRect::OnDrag(PointerEventData& event) {
    if (!_dragging || event.PointerId != _dragPointer) {
        return;
    }
    const std::optional<UiFrame> parent = ParentFrame();
    const std::optional<Bounds> b = CurrentBounds();
    if (!parent || !b) {
        return;
    }
    // Worked out from the start of the drag, not from the last event, so what the ends take away
    // does not add up and the content meets the finger again on the way back.
    glm::vec2 position = _contentStart + Masked(parent->ToLocal(event.Position) - _pointerStart);
    const glm::vec2 current = ContentPosition();
    // The bounds belong to the current position, so the overrun is asked for the step from there
    // to the wanted one.
    const glm::vec2 offset = OffsetFor(*b, position - current);
    position += offset;
    if (Movement == MovementType::Elastic) {
        const glm::vec2 viewSize = b->ViewMax - b->ViewMin;
        for (int axis = 0; axis < 2; ++axis) {
            if (offset[axis] != 0.0f) {
                // Adding the offset put the content exactly at its end; this gives back part of
                // the pull. In a view of 100, a finger 100 past the start has offset -100 and
                // RubberDelta about -35.5, so the content shows 35.5 past it.
                position[axis] -= RubberDelta(offset[axis], viewSize[axis]);
            }
        }
    }
    MoveTo(position);
}

void ScrollRect::OnEndDrag(PointerEventData& event) {
    // The velocity gathered during the drag is kept; LateUpdate uses it to glide or spring back.
    if (event.PointerId == _dragPointer) {
        _dragging = false;
    }
}

void ScrollRect::OnScroll(PointerEventData& event) {
    const std::optional<Bounds> b = CurrentBounds();
    if (!b) {
        return;
    }
    // Wheel up shows what is above (content moves down); a horizontal-only list takes the
    // wheel as left/right, wheel down moving forward.
    glm::vec2 delta{-event.ScrollDelta.x, event.ScrollDelta.y};
    if (Horizontal && !Vertical) {
        delta = {event.ScrollDelta.y - event.ScrollDelta.x, 0.0f};
    }
    delta = Masked(delta * ScrollSensitivity);
    // Elastic lists also stop at their ends here: the wheel does not stretch them.
    if (Movement != MovementType::Unrestricted) {
        delta += OffsetFor(*b, delta);
    }
    StopMovement();
    MoveTo(ContentPosition() + delta);
    // Marked even when the content is already at its end and does not move.
    event.Used = true;
}

void ScrollRect::LateUpdate() {
    const float dt = UnscaledDelta();
    const std::optional<Bounds> b = CurrentBounds();
    // A zero time step would divide by zero in the velocity measurement below.
    if (!b || !(dt > 0.0f)) {
        return;
    }
    const glm::vec2 current = ContentPosition();
    if (!_dragging) {
        const glm::vec2 offset = OffsetFor(*b, glm::vec2(0.0f));
        glm::vec2 position = current;
        for (int axis = 0; axis < 2; ++axis) {
            // The spring runs with inertia off too. It takes over the current velocity, so a fling
            // runs past the end, slows and comes back.
            if (Movement == MovementType::Elastic && offset[axis] != 0.0f) {
                float v = _velocity[axis];
                position[axis] =
                    SmoothDamp(current[axis], current[axis] + offset[axis], v, Elasticity, dt);
                _velocity[axis] = std::abs(v) < 1.0f ? 0.0f : v;
                // The spring only approaches its end: settle the last fraction of a unit.
                if (std::abs(current[axis] + offset[axis] - position[axis]) < 0.05f) {
                    position[axis] = current[axis] + offset[axis];
                    _velocity[axis] = 0.0f;
                }
            } else if (Inertia) {
                // Raising the rate to dt makes the decay independent of the frame rate: at 0.135,
                // two steps of half a second keep about 0.367 each, together 0.135.
                _velocity[axis] *= std::pow(std::clamp(DecelerationRate, 0.0f, 1.0f), dt);
                if (std::abs(_velocity[axis]) < 1.0f) {
                    _velocity[axis] = 0.0f;
                }
                position[axis] += _velocity[axis] * dt;
            } else {
                _velocity[axis] = 0.0f;
            }
        }
        _velocity = Masked(_velocity);
        if (Movement == MovementType::Clamped) {
            position += OffsetFor(*b, position - current);
        }
        // Masking the step, not the position, leaves a locked axis where it is instead of moving
        // it to zero.
        MoveTo(Masked(position - current) + current);
    } else if (Inertia && _hasPrevious) {
        // While dragging, the velocity follows the finger, smoothed over a few frames.
        const glm::vec2 measured = (current - _previousPosition) / dt;
        // At 60 frames per second each frame closes a sixth of the gap to the measured speed; from
        // 0.1 seconds per frame on, the measurement is taken whole.
        _velocity += (measured - _velocity) * std::clamp(dt * 10.0f, 0.0f, 1.0f);
    }
    // Read back after the move, so the next frame measures just what happened since then.
    _previousPosition = ContentPosition();
    _hasPrevious = true;
}

}  // namespace engine::ui
