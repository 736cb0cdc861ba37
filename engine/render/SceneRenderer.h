// Turns the scene's cameras and mesh renderers into render passes, once per drawn frame.
// Moving bodies are drawn between their last two physics poses (see Engine::FixedStepAlpha).
#pragma once

#include <vector>

#include "engine/render/RenderTypes.h"

namespace engine::render {

// Fills the window pass (its Width and Height are set by the caller) from the main camera and
// appends a pass per camera that draws into a render target. With no camera the window pass
// draws no scene.
void CollectScene(RenderPass& windowPass, std::vector<RenderPass>& offscreenPasses);

// Whether the current engine's scene is being drawn: CollectScene ran in this frame or the one
// before. Work that only shows (effects) is skipped while nothing draws.
bool SceneIsDrawn();

}  // namespace engine::render
