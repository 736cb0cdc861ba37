// The end-of-battle terrain as JSON for inspection: both layers' blocks with their outlines in
// world units, owners and carved flags, and the hole grid robots read.
#pragma once

#include <nlohmann/json.hpp>

namespace game {

// The current map's terrain; an empty object when no map exists.
nlohmann::ordered_json DumpTerrain();

}  // namespace game
