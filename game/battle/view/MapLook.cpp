// Map looks: colours from material files, sky and light from the look file.
//
// "Materials/MeadowTop":  {"Color": "#8cc63f"}
// "Looks/Meadow":         {"SkyTop": "#5aa8f0", "SkyHorizon": "#dff1ff", "Fog": "#cfe6f7",
//                          "FogStart": 30, "FogEnd": 95, "Sun": "#fff1d6", "SunDirection":
//                          [-0.45, -1, 0.35], "SkyAmbient": "#a9c4e6", "GroundAmbient":
//                          "#6b5a40", "Floor": "#2a1c15", "Underside": "#6d4d37",
//                          "Clouds": 7, "CloudColor": "#ffffff", "TintVariation": 0.035,
//                          "RimLight": 0.1}
#include "game/battle/view/MapLook.h"

#include <nlohmann/json.hpp>

#include <glm/geometric.hpp>

#include <algorithm>
#include <optional>

#include "engine/core/Log.h"
#include "engine/resources/FieldReader.h"
#include "engine/resources/Resources.h"
#include "game/battle/view/ModelDesc.h"

namespace game {

namespace {

// Builds a `MapLook` by starting from the struct's defaults and overwriting only the fields for
// which the JSON files give a usable value. `LoadObject` returns a JSON object, or nothing after
// logging why; `Color` and `Color3` read single keys and gather faults in a list that is logged
// after reading. `LoadMapLook` reads the two materials first, then the look file, and returns a
// complete look whichever of them fail.
std::optional<nlohmann::json> LoadObject(const std::string& path, const char* what) {
    if (path.empty() || engine::Resources::Resolve(path).empty()) {
        engine::Log().warn("{} {} is missing; using the default look", what, path);
        return std::nullopt;
    }
    const auto text = engine::Resources::LoadText(path);
    // With exceptions off, malformed JSON comes back as a discarded value and unreadable text as
    // null, so the one object test below catches both.
    auto values = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
    if (!values.is_object()) {
        engine::Log().error("{} {} is not a JSON object; using the default look", what, path);
        return std::nullopt;
    }
    return values;
}

// Colours and numbers of a look, each fault one line in `r`.
void Color(engine::FieldReader& r, const nlohmann::json& o, const char* key, glm::vec4& out) {
    const auto it = o.find(key);
    // An absent key is no fault: the field keeps its default and nothing is logged.
    if (it == o.end()) {
        return;
    }
    if (const auto c = ParseColor(*it)) {
        out = *c;
    } else {
        r.Error(key, "expected \"#rrggbb\" or [r, g, b], found " + it->dump());
    }
}

void Color3(engine::FieldReader& r, const nlohmann::json& o, const char* key, glm::vec3& out) {
    // Seeding with the current value means an absent or faulty key writes the same colour back.
    // The alpha is only there for `Color` and is dropped.
    glm::vec4 c(out, 1.0f);
    Color(r, o, key, c);
    out = glm::vec3(c);
}

}  // namespace

MapLook LoadMapLook(const std::string& mapPath, const std::string& topMaterial,
                    const std::string& soilMaterial) {
    MapLook look;
    std::vector<std::string> errors;
    if (const auto top = LoadObject(topMaterial, "ground material")) {
        engine::FieldReader r(topMaterial, errors);
        Color(r, *top, "Color", look.TopColor);
    }
    if (const auto soil = LoadObject(soilMaterial, "soil material")) {
        engine::FieldReader r(soilMaterial, errors);
        Color(r, *soil, "Color", look.SoilColor);
    }
    for (const std::string& e : errors) {
        engine::Log().error("material {}", e);
    }
    const auto slash = mapPath.find_last_of('/');
    // "Maps/Meadow" is cut after its last slash to "Meadow", giving "Looks/Meadow"; a path without
    // a slash is used whole.
    const std::string lookPath =
        "Looks/" + (slash == std::string::npos ? mapPath : mapPath.substr(slash + 1));
    const auto values = LoadObject(lookPath, "map look");
    if (!values) {
        // The material colours read above still count when there is no look file.
        return look;
    }
    const nlohmann::json& v = *values;
    // The list is reused; without clearing it, the material faults would be logged again as look
    // faults.
    errors.clear();
    engine::FieldReader r(lookPath, errors);
    engine::render::Lighting& l = look.Light;
    Color(r, v, "SkyTop", l.SkyTop);
    Color(r, v, "SkyHorizon", l.SkyHorizon);
    Color3(r, v, "Fog", l.FogColor);
    r.Number(v, "FogStart", l.FogStart, "top");
    r.Number(v, "FogEnd", l.FogEnd, "top");
    Color3(r, v, "Sun", l.SunColor);
    Color3(r, v, "SkyAmbient", l.SkyAmbient);
    Color3(r, v, "GroundAmbient", l.GroundAmbient);
    // Read into a copy so that a zero vector never reaches the light, since normalizing it would
    // divide by zero.
    glm::vec3 sun = l.SunDirection;
    if (r.Vec3(v, "SunDirection", sun, "top") && glm::length(sun) > 0.0f) {
        l.SunDirection = glm::normalize(sun);
    }
    Color(r, v, "Floor", look.FloorColor);
    Color(r, v, "Underside", look.UndersideColor);
    Color(r, v, "CloudColor", look.CloudColor);
    r.Number(v, "Clouds", look.Clouds, "top");
    r.Number(v, "TintVariation", look.TintVariation, "top");
    r.Number(v, "RimLight", look.RimLight, "top");
    // `CloudView` makes one cloud per count, so -3 becomes 0 and 100 becomes 32.
    look.Clouds = std::clamp(look.Clouds, 0, 32);
    for (const std::string& e : errors) {
        engine::Log().error("map look {}", e);
    }
    return look;
}

}  // namespace game
