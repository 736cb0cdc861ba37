// Scene collection (no scene components yet: the window pass shows the interface only).
#include "engine/render/SceneRenderer.h"

namespace engine::render {

void CollectScene(RenderPass& windowPass, std::vector<RenderPass>& /*offscreenPasses*/) {
    windowPass.DrawScene = false;
}

}  // namespace engine::render
