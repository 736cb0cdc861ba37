// The interface kit's frame work: pointer and focus events from this frame's input go to the
// controls, then every canvas is laid out and drawn as quads into the window pass.
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <optional>
#include <string_view>
#include <vector>

#include "engine/input/Input.h"
#include "engine/render/RenderTypes.h"

namespace engine::ui {

struct UiViewport {
    glm::ivec2 PixelSize{1280, 720};
    float PixelScale = 1.0f;  // pixels per point (high-DPI)
    float UiScale = 1.0f;     // the player's interface scale setting
    // Safe area in pixels (x, y, w, h); the whole window when w or h is 0.
    glm::vec4 SafeArea{0.0f};
};

// Delivers this frame's input to the controls (call once per frame, before Update).
void ProcessInput(const InputState& input, const UiViewport& viewport);
// Appends the quads of every active canvas, in draw order.
void CollectUi(std::vector<render::UiQuad>& out, const UiViewport& viewport);

// The window-pixel rectangle of the first active object with this name that lies under a
// canvas (scripts click named elements), laid out against the last frame's viewport.
std::optional<render::RectPx> ElementRectPx(std::string_view name);

}  // namespace engine::ui
