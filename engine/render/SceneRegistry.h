// The enabled scene components of the current engine that drawing reads: kept as lists of ids
// so a frame walks only what draws, never the whole component table.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Handle.h"

namespace engine::render {

class MeshRenderer;

struct SceneRegistry {
    std::uint64_t EngineSerial = 0;
    std::vector<ComponentId> Renderers;  // swap-removed; MeshRenderer::_slot is the index
    std::vector<ComponentId> Cameras;    // in enable order
    std::vector<ComponentId> Lights;
    std::vector<ComponentId> Drawers;

    // The registry of the current engine (empty for a new engine).
    static SceneRegistry& Current();

    void AddRenderer(MeshRenderer& renderer);
    void RemoveRenderer(MeshRenderer& renderer);
    static void Add(std::vector<ComponentId>& list, ComponentId id);
    static void Remove(std::vector<ComponentId>& list, ComponentId id);
};

}  // namespace engine::render
