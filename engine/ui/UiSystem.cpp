// Interface frame work (no controls yet).
#include "engine/ui/UiSystem.h"

namespace engine::ui {

void ProcessInput(const InputState& /*input*/, const UiViewport& /*viewport*/) {}

void CollectUi(std::vector<render::UiQuad>& /*out*/, const UiViewport& /*viewport*/) {}

}  // namespace engine::ui
