// Map templates from authored map data: root, layers, extras and track marks.
#include "game/battle/match/MapTemplates.h"

#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Template.h"
#include "game/battle/view/MapView.h"
#include "game/battle/view/ModelLibrary.h"
#include "game/battle/world/DTerrain.h"
#include "game/battle/world/DTrackUnit.h"
#include "game/battle/world/MapRoot.h"
#include "game/battle/world/MapTemplate.h"
#include "game/config/CfgLoader.h"
#include "game/config/MapCfg.h"

namespace game {

namespace {

// Registers templates that build maps, and builds a map from its authored data.
// RegisterMapTemplates stores a builder per map name; running it calls BuildMapFromData, which
// loads the data, registers the track marks, assembles the root with its two layers and extras,
// and then creates and dresses the map. Map data is therefore read when a map is built, not when
// it is registered.
DTerrain* BuildLayer(engine::GameObject& root, const char* name,
                     const TerrainLayerSettings& settings) {
    auto* go = engine::GameObject::Create(name, &root);
    go->GetTransform().SetLocalPosition(settings.Position);
    auto* layer = go->AddComponent<DTerrain>();
    layer->BlockMat = settings.BlockMat;
    layer->BlockSize = settings.BlockSize;
    layer->SimplifyEpsilonPercent = settings.SimplifyEpsilonPercent;
    layer->Depth = settings.Depth;
    layer->IsNeedPhyCollider = settings.IsNeedPhyCollider;
    layer->IsNeedPhyTrigger = settings.IsNeedPhyTrigger;
    layer->IsSurface = settings.IsSurface;
    layer->IsSyncData = settings.IsSyncData;
    return layer;
}

// Track marks are small props with the pooling component.
void RegisterTrackTemplates(const MapTemplateData& data) {
    engine::TemplateRegistry& registry = engine::Engine::Get().Templates();
    for (const auto& [name, track] : data.TrackTemplates) {
        // Building a map again finds its track marks already registered. If two maps use the same
        // track name, the one built first decides its model and scale.
        if (registry.Find(name) != nullptr) {
            continue;
        }
        auto tpl = std::make_shared<engine::Template>();
        tpl->Name = name;
        const float scale = track.Scale;
        const std::string model = track.Model;
        // Captures copies, because the map data is a local of BuildMapFromData and is gone by the
        // time a track mark is built later.
        tpl->Build = [model, scale](const engine::Template&) {
            auto* go = engine::GameObject::Create(model);
            go->GetTransform().SetLocalScale(glm::vec3(scale));
            go->AddComponent<DTrackUnit>();
            ModelLibrary::Dress(*go, model);
            return go;
        };
        registry.Register(tpl);
    }
}

}  // namespace

engine::GameObject* BuildMapFromData(const std::string& path) {
    const auto data = LoadMapTemplate(path);
    if (!data) {
        return nullptr;  // logged by the loader
    }
    RegisterTrackTemplates(*data);
    auto* root = engine::GameObject::Create(path);
    auto* map = root->AddComponent<MapRoot>();
    map->MapWidth = data->MapWidth;
    map->MapHeight = data->MapHeight;
    map->XCnt = data->XCnt;
    map->ZCnt = data->ZCnt;
    map->TrackUnitTemplateList = data->TrackUnitTemplateList;
    map->MidLayer = BuildLayer(*root, "MidLayer", data->MidLayer);
    map->TopLayer = BuildLayer(*root, "TopLayer", data->TopLayer);
    map->DecalLayerGo = BuildMapExtras(*root, *data);
    // Create takes no arguments, so the sizes, track list, layers and decal layer are put on the
    // component before this call.
    map->Create();
    DressMap(*root, *data, path);
    return root;
}

void RegisterMapTemplates() {
    MapCfg cfg;
    if (!LoadCfg(cfg)) {
        return;  // logged; the start-up check refuses such content
    }
    engine::TemplateRegistry& registry = engine::Engine::Get().Templates();
    for (const auto& entry : cfg.Entries) {
        // Entries without a name are skipped, and several entries that share one name get a single
        // template.
        if (entry.MapRoot.empty() || registry.Find(entry.MapRoot) != nullptr) {
            continue;
        }
        auto tpl = std::make_shared<engine::Template>();
        tpl->Name = entry.MapRoot;
        // The path is copied into the builder since cfg ends with this function. A map whose data
        // fails to load still gets a template; its builder then returns null.
        tpl->Build = [path = entry.MapRoot](const engine::Template&) {
            return BuildMapFromData(path);
        };
        registry.Register(tpl);
    }
}

}  // namespace game
