// Interface frame work: the event system's turn, and the draw walk over every canvas.
#include "engine/ui/UiSystem.h"

#include "engine/core/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiLayout.h"
#include "engine/ui/UiWalk.h"

namespace engine::ui {

// Feeds one frame of input to the event system and turns the canvas tree into quads, drawing each
// object before its children and calling its hooks again after them. Both entry points store their
// viewport, and the rectangle lookup later lays out against that stored value instead of taking
// one of its own. Without a current engine nothing is stored, delivered or drawn, and a lookup
// gives nothing.
void ProcessInput(const InputState& input, const UiViewport& viewport) {
    if (Engine::Current() == nullptr) {
        return;
    }
    // Stored before the events go out, so a rectangle queried while they are handled matches this
    // frame's window.
    SetCurrentViewport(viewport);
    EventSystem::Current().Process(input, viewport);
}

namespace {

// Calls fn on every active, enabled component of the object that is a T, in component order.
template <typename T, typename Fn>
void ForEachLive(GameObject& object, Fn&& fn) {
    for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
        Component* c = object.ComponentAt(i);
        if (auto* t = dynamic_cast<T*>(c); t != nullptr && c->IsActiveAndEnabled()) {
            fn(*t);
        }
    }
}

}  // namespace

void CollectUi(std::vector<render::UiQuad>& out, const UiViewport& viewport) {
    if (Engine::Current() == nullptr || !HasArea(viewport)) {
        return;
    }
    SetCurrentViewport(viewport);
    auto context = [&](const WalkState& state) {
        return DrawContext(out, state.Alpha, state.Clipped ? &state.Clip : nullptr);
    };
    auto visit = [&](GameObject& object, const UiFrame& frame, const WalkState& state) {
        DrawContext draw = context(state);
        // Two passes, so every hook runs before the first graphic even when the graphic was added
        // to the object earlier.
        ForEachLive<IDrawHook>(object, [&](IDrawHook& h) { h.DrawBeforeGraphics(frame, draw); });
        ForEachLive<Graphic>(object, [&](Graphic& g) { g.Draw(frame, draw); });
    };
    // Gets the same state as `visit`: the object's own group alpha applies, but its own mask does
    // not, as that only narrows the children's state.
    auto leave = [&](GameObject& object, const UiFrame& frame, const WalkState& state) {
        DrawContext draw = context(state);
        ForEachLive<IDrawHook>(object, [&](IDrawHook& h) { h.DrawAfterChildren(frame, draw); });
    };
    WalkCanvases(viewport, visit, leave);
}

std::optional<render::RectPx> ElementRectPx(std::string_view name) {
    Engine* engine = Engine::Current();
    if (engine == nullptr) {
        return std::nullopt;
    }
    GameObject* object = engine->Find(name);
    if (object == nullptr) {
        return std::nullopt;
    }
    if (auto frame = FrameOf(*object, CurrentViewport())) {
        return frame->PixelRect();
    }
    return std::nullopt;
}

}  // namespace engine::ui
