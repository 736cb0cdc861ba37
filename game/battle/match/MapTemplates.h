// The catalogue's maps as templates: each map id's template name ("Maps/Meadow") builds the
// map root with its two terrain layers from the authored map data, plus its trees, volumes,
// decoration and track mark templates.
#pragma once

#include <string>

namespace engine {
class GameObject;
}

namespace game {

// Registers a template for every map of "Cfgs/MapCfg" whose name has none yet.
void RegisterMapTemplates();

// Builds the map authored under resource `path`; null (logged) when the data is broken.
engine::GameObject* BuildMapFromData(const std::string& path);

}  // namespace game
