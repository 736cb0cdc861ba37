// How a map looks beyond its geometry: ground and soil colours from its block materials
// ("Materials/MeadowTop"), and its sky, light, fog, floor and clouds ("Looks/Meadow").
// Missing files are logged once and fall back to a meadow day.
#pragma once

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <string>

#include "engine/render/RenderTypes.h"

namespace game {

struct MapLook {
    glm::vec4 TopColor{0.52f, 0.76f, 0.33f, 1.0f};
    glm::vec4 SoilColor{0.55f, 0.37f, 0.24f, 1.0f};
    float TintVariation = 0.035f;  // per-block brightness spread
    float RimLight = 0.1f;         // how much lighter a block's rim is than its middle
    glm::vec4 FloorColor{0.16f, 0.11f, 0.09f, 1.0f};
    glm::vec4 UndersideColor{0.42f, 0.30f, 0.22f, 1.0f};
    glm::vec4 CloudColor{1.0f, 1.0f, 1.0f, 1.0f};
    int Clouds = 7;
    engine::render::Lighting Light;
};

// `mapPath` "Maps/Meadow" reads "Looks/Meadow"; the materials are the layers' BlockMat names.
MapLook LoadMapLook(const std::string& mapPath, const std::string& topMaterial,
                    const std::string& soilMaterial);

}  // namespace game
