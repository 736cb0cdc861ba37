// A map template as authored data (assets/Maps/<Name>.json): size and block counts, the two
// terrain layers' settings, the bottom of the holes, the death volumes, trees, track marks,
// decoration. Parsing checks every value; BuildMapExtras makes the non-terrain objects.
#pragma once

#include <glm/vec3.hpp>
#include <nlohmann/json_fwd.hpp>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class GameObject;
}

namespace game {

struct TerrainLayerSettings {
    std::string BlockMat;
    float BlockSize = 1.0f;
    float SimplifyEpsilonPercent = 0.0f;
    float Depth = 1.0f;
    bool IsNeedPhyCollider = true;
    bool IsNeedPhyTrigger = false;
    bool IsSurface = false;
    bool IsSyncData = false;
    glm::vec3 Position{0.0f};
};

struct MapVolume {
    std::string Name;
    glm::vec3 Center{0.0f};
    glm::vec3 Size{1.0f};
};

struct TreeKind {
    std::string Model;
    int LvId = 1;
    float Mass = 5.0f;
    glm::vec3 Size{0.4f, 2.0f, 0.4f};  // collision box standing on the ground
};

struct TreePlacement {
    std::string Kind;
    int LvId = 1;
    glm::vec3 Position{0.0f};
    float Yaw = 0.0f;  // degrees about y
};

struct PropPlacement {
    std::string Model;
    glm::vec3 Position{0.0f};
    float Yaw = 0.0f;
    float Scale = 1.0f;
};

struct TrackTemplate {
    std::string Model;
    float Scale = 1.0f;
};

struct MapTemplateData {
    float MapWidth = 100.0f;
    float MapHeight = 100.0f;
    int XCnt = 10;
    int ZCnt = 10;
    TerrainLayerSettings TopLayer;
    TerrainLayerSettings MidLayer;
    MapVolume Bottom;
    std::vector<MapVolume> DeadTriggers;
    std::map<std::string, TreeKind> TreeKinds;
    std::vector<TreePlacement> Trees;
    std::map<std::string, TrackTemplate> TrackTemplates;
    std::vector<std::string> TrackUnitTemplateList;
    std::vector<PropPlacement> Decorations;
    std::vector<PropPlacement> DecalLayer;
};

// Largest block count per side a template may ask for; beyond it the map is refused.
inline constexpr int MaxBlocksPerSide = 256;

// Reads a template; a broken one is logged (with its name) and answers none. Entries that are
// individually wrong (a tree of an unknown kind, a tree off the ground) are logged and skipped.
std::optional<MapTemplateData> ParseMapTemplate(const nlohmann::json& values,
                                                const std::string& name);
// The same from the resource path ("Maps/Meadow").
std::optional<MapTemplateData> LoadMapTemplate(const std::string& path);

// Creates under `root`: the bottom ("地底层"), the death volumes ("DeadTrigger"), the trees
// (Rigidbody, box collider, DTreeUnit), the decoration and the decal layer ("DecalLayer").
// Returns the decal layer object.
engine::GameObject* BuildMapExtras(engine::GameObject& root, const MapTemplateData& data);

}  // namespace game
