// A model as authored data (assets/Models/Skins/<Name>.json, assets/Props/<Name>.json): named
// nodes that animations move, each a group of coloured primitives merged into one mesh, plus
// the size of the blob shadow under it.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <vector>

#include "game/battle/view/Primitives.h"

namespace game {

struct ModelPartDesc {
    PrimitiveDesc Primitive;
    glm::vec3 Position{0.0f};
    glm::vec3 Rotation{0.0f};  // degrees
    // Also placed mirrored across the node's x = 0 plane (eyes, wheels, arms).
    bool MirrorX = false;
};

enum class ModelBlend { Opaque, Alpha, Additive };

struct ModelNodeDesc {
    std::string Name;
    std::string Parent;  // another node's name; empty: the model's pivot
    glm::vec3 Position{0.0f};
    glm::vec3 Rotation{0.0f};  // degrees
    glm::vec3 Scale{1.0f};
    std::vector<ModelPartDesc> Parts;
    ModelBlend Blend = ModelBlend::Opaque;
    float Opacity = 1.0f;
    float Emissive = 0.0f;
    bool Unlit = false;
};

struct ModelDesc {
    std::string Name;
    std::vector<ModelNodeDesc> Nodes;  // parents before their children
    float ShadowRadius = 0.0f;         // 0: no blob shadow
    float CullRadius = 1.5f;           // how far the model reaches from its origin
};

// Reads a description; problems are appended to `errors` (one line each, naming the model).
// A part or node in error is left out; a description with no usable node answers none.
std::optional<ModelDesc> ParseModelDesc(const nlohmann::json& values, const std::string& name,
                                        std::vector<std::string>& errors);

// "#rrggbb" or "#rrggbbaa", or [r, g, b(, a)] in 0..1.
std::optional<glm::vec4> ParseColor(const nlohmann::json& value);

}  // namespace game
