// Dresses a built map for the eye: terrain chunks, the scene's light and sky, models on the
// trees, the decoration (each piece on a small floating islet) and the decal layer, drifting
// clouds below the slab. The map's simulation is untouched: everything added only draws.
#pragma once

#include <glm/vec3.hpp>

#include <string>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/render/MeshResource.h"
#include "engine/render/SceneComponents.h"
#include "game/battle/view/MapLook.h"

namespace engine {
class GameObject;
}

namespace game {

struct MapTemplateData;
class DTreeUnit;
class MapRoot;

// `root` carries the MapRoot built from `data` (resource `path`, "Maps/Meadow").
void DressMap(engine::GameObject& root, const MapTemplateData& data, const std::string& path);

// Whether a tree standing at `treeBase` (a crown of `radius` up to `height` above it) comes
// between the camera and what it looks at, so that it would hide the player's digger.
bool TreeHidesTarget(glm::vec3 camera, glm::vec3 target, glm::vec3 treeBase, float radius,
                     float height);

// A tree's idle sway, a dust puff where it sinks when it dies, and see-through while it stands
// between the camera and the player's digger.
class TreeView : public engine::render::SceneDrawer {
public:
    engine::Handle<DTreeUnit> Tree;
    engine::Handle<engine::GameObject> Pivot;
    float SwayDegrees = 1.6f;
    float SwayHz = 0.35f;
    float Phase = 0.0f;
    float CrownRadius = 1.0f;  // at unit scale
    float Height = 3.0f;
    static constexpr float kSeeThroughAlpha = 0.35f;

    // The opacity it is drawn with now (1: solid).
    float Opacity() const { return _opacity; }

    void Prepare(const engine::render::FrameView& frame,
                 const std::vector<engine::render::PassView>& passes) override;

private:
    void FadeToward(bool hides);

    bool _puffed = false;
    float _opacity = 1.0f;
    double _lastTime = -1.0;
    struct Part {
        engine::Handle<engine::render::MeshRenderer> Renderer;
        engine::render::Material Solid;
    };
    std::vector<Part> _parts;
    bool _partsFound = false;
};

// Decals lie on the ground: over a carved block they would hang in the air, so they hide
// while the hole grid says their cell is open.
class DecalLayerView : public engine::render::SceneDrawer {
public:
    engine::Handle<MapRoot> Map;
    void Prepare(const engine::render::FrameView& frame,
                 const std::vector<engine::render::PassView>& passes) override;
};

// A few low-poly clouds drifting far below the slab's edge.
class CloudView : public engine::render::SceneDrawer {
public:
    void Build(const MapLook& look, glm::vec3 center, float extent);
    void Collect(const engine::render::PassView& pass,
                 std::vector<engine::render::DrawItem>& items) override;

private:
    struct Cloud {
        glm::vec3 Start{0.0f};
        float Scale = 1.0f;
        float Speed = 0.3f;
        int Mesh = 0;
    };
    std::vector<engine::render::MeshHandle> _meshes;
    std::vector<Cloud> _clouds;
    glm::vec3 _center{0.0f};
    float _span = 100.0f;
    engine::render::Material _mat;
};

}  // namespace game
