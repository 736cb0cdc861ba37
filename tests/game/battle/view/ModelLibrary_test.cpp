// Models from their descriptions: faults reported with the model's name, a visible placeholder
// for a missing one, shared meshes between instances, and every model the tables and maps
// name resolving to an authored description.
#include "game/battle/view/ModelLibrary.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <set>

#include "engine/anim/AnimatorController.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/SceneComponents.h"
#include "engine/resources/Resources.h"
#include "engine/scene/GameObject.h"
#include "game/battle/view/ModelDesc.h"
#include "game/battle/world/MapTemplate.h"
#include "game/config/CfgLoader.h"
#include "game/config/MapCfg.h"
#include "game/config/SkinCfg.h"

namespace game {
namespace {

// Checks the way from a JSON description to a drawable model: parsing with its fault list, the
// library's cache and placeholder, the instances built from a cached asset, and the authored data
// itself. Parsing drops a faulty part or node, adds an error and keeps the rest, while a
// description left without nodes gives no result. The library turns such a failure into a
// placeholder asset, so callers still get something to draw. The resource root and the library's
// cache are shared between tests, so a test that changes the root must put it back and clear the
// cache.
TEST(ModelDesc, FaultsAreReportedAndOnlyWhatTheyTouchIsLeftOut) {
    std::vector<std::string> errors;
    const auto desc = ParseModelDesc(nlohmann::json::parse(R"({
      "Shadow": 0.4,
      "Nodes": [
        {"Name": "Body", "Parts": [
          {"Shape": "RoundedBox", "Size": [1, 1, 1], "Color": "#ff8800"},
          {"Shape": "Blob"},
          {"Shape": "Box", "Color": "orange"},
          {"Shape": "Sphere", "Size": [1, 2]}]},
        {"Name": "Tool", "Parent": "Nowhere"},
        {"Name": "Body"},
        {"Parts": []},
        {"Name": "Eyes", "Parent": "Body", "Blend": "Alpha", "Opacity": 0.5}
      ]})"),
                                     "Props/Broken", errors);
    ASSERT_TRUE(desc);
    // Body and Eyes survive. Tool has an unknown parent, the second Body is a duplicate and one
    // node has no name.
    ASSERT_EQ(desc->Nodes.size(), 2u);
    EXPECT_EQ(desc->Nodes[0].Parts.size(), 1u);
    // "#ff8800" reads as 255, 136 and 0, each divided by 255, with alpha 1 since none is given.
    EXPECT_EQ(desc->Nodes[0].Parts[0].Primitive.Color, glm::vec4(1.0f, 136 / 255.0f, 0.0f, 1.0f));
    EXPECT_EQ(desc->Nodes[1].Parent, "Body");
    // Three errors come from parts (unknown shape, unreadable colour, a size of two numbers) and
    // three from nodes.
    EXPECT_EQ(errors.size(), 6u);
    for (const std::string& e : errors) {
        // rfind from position 0 is a starts-with test: each error must open with the model's name.
        EXPECT_EQ(e.rfind("Props/Broken: ", 0), 0u) << e;
    }
    // Emptied so that the count below covers only the second parse.
    errors.clear();
    EXPECT_FALSE(ParseModelDesc(nlohmann::json::parse(R"({"Nodes": []})"), "Props/Empty", errors));
    EXPECT_EQ(errors.size(), 1u);
}

// A description that is missing, not JSON or without nodes: one line naming the model, a
// drawable magenta stand-in, and the next request for it is answered without a new line.
TEST(ModelLibrary, ABadDescriptionIsLoggedOnceAndShownAsAPlaceholder) {
    const std::filesystem::path root =
        std::filesystem::path(::testing::TempDir()) / "valdrix_bad_models";
    std::filesystem::create_directories(root / "Props");
    // The stream is a temporary, so the file is closed and flushed at the end of the statement,
    // before the library reads it.
    std::ofstream(root / "Props" / "Garbled.json") << "{\"Nodes\": [ {\"Name\": ";
    std::ofstream(root / "Props" / "NoNodes.json") << "{\"Nodes\": 3}";
    // The root is global state; it is kept here to be restored for later tests.
    const std::filesystem::path previous = engine::Resources::Root();
    engine::Resources::SetRoot(root);
    // Drops assets cached under the former root, so the requests below read from the new one.
    ModelLibrary::Clear();
    engine::Engine engine;
    for (const std::string path : {"Props/DoesNotExist", "Props/Garbled", "Props/NoNodes"}) {
        // A fresh capture for each path, so lines about one model are not counted for the next.
        engine::LogCapture log;
        const auto asset = ModelLibrary::Get(path);
        // The repeated request must be answered from the cache; another load would log a second
        // line and break the count of one.
        ModelLibrary::Get(path);
        EXPECT_TRUE(asset->Placeholder) << path;
        int lines = 0;
        for (const auto& line : log.Lines()) {
            // Adds 1 for a line holding both the path and the word "placeholder", as the bool
            // converts to an int.
            lines += line.Text.find(path) != std::string::npos &&
                     line.Text.find("placeholder") != std::string::npos;
        }
        EXPECT_EQ(lines, 1) << path;
        engine::GameObject* shown = ModelLibrary::Instantiate(path);
        const auto renderers = shown->GetComponentsInChildren<engine::render::MeshRenderer>();
        ASSERT_FALSE(renderers.empty()) << path;
        EXPECT_TRUE(renderers.front()->Mesh) << path;
        // The instance uses the asset's own mesh, not a copy of it.
        EXPECT_EQ(renderers.front()->Mesh, asset->Nodes[0].Mesh) << path;
    }
    engine::Resources::SetRoot(previous);
    // Forgets the placeholders, which would otherwise still be served after the root is restored.
    ModelLibrary::Clear();
    std::filesystem::remove_all(root);
}

TEST(ModelLibrary, InstancesShareTheirMeshesAndKeepTheShadowOffThePivot) {
    engine::Engine engine;
    engine::GameObject* a = ModelLibrary::Instantiate("Props/Oak");
    engine::GameObject* b = ModelLibrary::Instantiate("Props/Oak");
    const auto ra = a->GetComponentsInChildren<engine::render::MeshRenderer>();
    const auto rb = b->GetComponentsInChildren<engine::render::MeshRenderer>();
    // Equal sizes are asserted first because the loop indexes both lists with one counter.
    ASSERT_EQ(ra.size(), rb.size());
    ASSERT_GE(ra.size(), 2u);  // the tree and its shadow
    for (std::size_t i = 0; i < ra.size(); ++i) {
        // Compares the mesh handles, so equal but separately built geometry would fail.
        EXPECT_EQ(ra[i]->Mesh, rb[i]->Mesh);
    }
    engine::Transform* pivot = a->GetTransform().Find(ModelLibrary::PivotName);
    ASSERT_NE(pivot, nullptr);
    // The shadow hangs from the model's root beside the pivot, so moving or turning the pivot does
    // not carry the shadow along.
    EXPECT_EQ(pivot->Find(ModelLibrary::ShadowName), nullptr);
    EXPECT_NE(a->GetTransform().Find(ModelLibrary::ShadowName), nullptr);
}

// Every model a table or map names, and every animation set of the skins, is authored and
// reads without a fault.
TEST(AuthoredModels, EverySkinTreePropAndAnimationResolves) {
    engine::Engine engine;
    // Sets, so a model or animation named by several tables or maps is checked once.
    std::set<std::string> models;
    std::set<std::string> anims;
    SkinCfg skins;
    ASSERT_TRUE(LoadCfg(skins));
    for (const SkinEntry& e : skins.Entries) {
        models.insert(e.GO);
        anims.insert(e.InBattleAnim);
        anims.insert(e.InStartSceneAnim);
    }
    MapCfg maps;
    ASSERT_TRUE(LoadCfg(maps));
    for (const MapEntry& m : maps.Entries) {
        const auto data = LoadMapTemplate(m.MapRoot);
        ASSERT_TRUE(data) << m.MapRoot;
        for (const auto& [name, kind] : data->TreeKinds) {
            models.insert(kind.Model);
        }
        for (const auto& [name, track] : data->TrackTemplates) {
            models.insert(track.Model);
        }
        for (const PropPlacement& p : data->Decorations) {
            models.insert(p.Model);
        }
        for (const PropPlacement& p : data->DecalLayer) {
            models.insert(p.Model);
        }
    }
    // Guards against passing on nearly empty tables, where the loops below would have little or
    // nothing to check.
    ASSERT_GE(models.size(), 20u);
    // Started after the tables and maps are read, so it holds only what loading models and
    // controllers logs.
    engine::LogCapture log;
    for (const std::string& path : models) {
        const auto asset = ModelLibrary::Get(path);
        // The flag is needed beside the triangle count, because a placeholder has a mesh of its
        // own to draw.
        EXPECT_FALSE(asset->Placeholder) << path;
        EXPECT_GT(asset->TriangleCount, 0) << path;
    }
    for (const std::string& path : anims) {
        EXPECT_NE(engine::anim::LoadController(path), nullptr) << path;
    }
    // Any captured line is a failure, so a fault that drops one part is caught even when the model
    // still loads.
    for (const auto& line : log.Lines()) {
        ADD_FAILURE() << line.Text;
    }
}

TEST(AuthoredModels, SkinsDifferInShapeNotOnlyInColour) {
    SkinCfg skins;
    ASSERT_TRUE(LoadCfg(skins));
    std::set<std::string> silhouettes;
    for (const SkinEntry& e : skins.Entries) {
        const auto asset = ModelLibrary::Get(e.GO);
        // A signature of node names and triangle counts, for example "Body:120;Eyes:24;". Colour
        // and size are left out, so skins differing only in those give the same text.
        std::string shape;
        for (const ModelAsset::Node& node : asset->Nodes) {
            shape +=
                node.Name + ":" + std::to_string(node.Mesh ? node.Mesh->TriangleCount() : 0) + ";";
        }
        silhouettes.insert(shape);
    }
    // The set merges equal signatures, so the sizes match only if no two skins share one.
    EXPECT_EQ(silhouettes.size(), skins.Entries.size());
}

}  // namespace
}  // namespace game
