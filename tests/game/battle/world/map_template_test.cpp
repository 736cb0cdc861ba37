// Map templates: every catalogue map has a sound template, broken ones are refused with a log
// line, and the built extras catch what leaves the field and hold what falls into a hole.
#include "game/battle/world/MapTemplate.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <set>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/resources/Resources.h"
#include "engine/scene/GameObject.h"
#include "game/battle/world/DTreeUnit.h"

namespace {

using nlohmann::json;

// Authored content is read from the source tree's assets.
class MapTemplate : public ::testing::Test {
protected:
    // The resource root is shared by the whole process, so the old one is saved here and put back
    // in TearDown for the tests that follow.
    void SetUp() override {
        _previous = engine::Resources::Root();
        engine::Resources::SetRoot(std::filesystem::path(VALDRIX_SOURCE_DIR) / "assets");
    }
    void TearDown() override { engine::Resources::SetRoot(_previous); }

private:
    std::filesystem::path _previous;
};

// A catalogue that cannot be loaded gives an empty list. The caller asserts that the list is not
// empty, since looping over nothing would pass unnoticed.
std::vector<std::string> CatalogueTemplates() {
    std::vector<std::string> out;
    const auto text = engine::Resources::LoadText("Cfgs/MapCfg");
    if (!text) {
        return out;
    }
    const json cfg = json::parse(*text);
    for (const json& e : cfg["Entries"]) {
        out.push_back(e["MapRoot"].get<std::string>());
    }
    return out;
}

// Without the table the set stays empty, and the level check then fails for each tree.
std::set<int> TreeLevels() {
    std::set<int> out;
    const auto text = engine::Resources::LoadText("Cfgs/TreeAttrCfg");
    if (text) {
        const json cfg = json::parse(*text);
        // This table keeps its list under "_entries", whereas the map catalogue uses "Entries".
        for (const json& e : cfg["_entries"]) {
            out.insert(e["LvId"].get<int>());
        }
    }
    return out;
}

TEST_F(MapTemplate, EveryCatalogueMapHasASoundTemplate) {
    const auto names = CatalogueTemplates();
    ASSERT_FALSE(names.empty());
    const std::set<int> treeLevels = TreeLevels();
    bool has40 = false;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        // A fresh capture for each map, so that a log line is blamed on the template that caused
        // it.
        engine::LogCapture log;
        const auto map = game::LoadMapTemplate(name);
        ASSERT_TRUE(map.has_value());
        // A template that loads but logs something fails too. The message is only evaluated on
        // failure, so front() is not called on an empty list.
        EXPECT_TRUE(log.Lines().empty()) << log.Lines().front().Text;
        // Collected over the whole catalogue, as just one of the maps has to be 40 by 40.
        has40 |= map->XCnt == 40 && map->ZCnt == 40;
        for (const auto* layer : {&map->TopLayer, &map->MidLayer}) {
            EXPECT_FLOAT_EQ(layer->BlockSize, 1.0f);
        }
        // The ground the diggers stand on, the fall credits and the hole grid.
        EXPECT_TRUE(map->MidLayer.IsNeedPhyCollider);
        EXPECT_TRUE(map->MidLayer.IsNeedPhyTrigger);
        EXPECT_TRUE(map->MidLayer.IsSyncData);
        EXPECT_FLOAT_EQ(map->MapWidth, map->XCnt * map->MidLayer.BlockSize);
        EXPECT_EQ(map->Bottom.Name, "地底层");
        // The bottom lies under the slab but within a digger's height of the surface.
        const float bottomTop = map->Bottom.Center.y + map->Bottom.Size.y / 2;
        // The upper face, centre height plus half the thickness, has to lie between the slab's
        // depth and -0.5.
        EXPECT_LT(bottomTop, -0.1f - 0.4f);
        EXPECT_GT(bottomTop, -map->MidLayer.Depth);
        EXPECT_FALSE(map->DeadTriggers.empty());
        EXPECT_FALSE(map->Trees.empty());
        for (const auto& t : map->Trees) {
            EXPECT_TRUE(treeLevels.count(t.LvId)) << "tree level " << t.LvId;
            EXPECT_FLOAT_EQ(t.Position.y, 0.0f);
        }
        EXPECT_FALSE(map->TrackUnitTemplateList.empty());
        EXPECT_FALSE(map->DecalLayer.empty());
    }
    EXPECT_TRUE(has40) << "at least one 40 x 40 map";
}

// A small template that parses as it stands, so each case below can spoil one value and know the
// cause of the result. Only the middle layer collides here, which is why switching that off leaves
// no ground.
json Minimal() {
    return json::parse(R"({"XCnt": 4, "ZCnt": 4, "MapWidth": 4, "MapHeight": 4,
        "TopLayer": {"IsNeedPhyCollider": false}, "MidLayer": {"IsNeedPhyCollider": true},
        "DeadTriggers": [{"Center": [2, -8, 2], "Size": [60, 4, 60]}],
        "TreeKinds": {"Oak": {"LvId": 2}},
        "Trees": [{"Kind": "Oak", "Position": [1, 0, 1]}]})");
}

TEST_F(MapTemplate, BrokenTemplatesAreRefusedAndBadEntriesSkipped) {
    ASSERT_TRUE(game::ParseMapTemplate(Minimal(), "min"));
    // The tree names just its kind; the level 2 is looked up under "Oak" in TreeKinds.
    EXPECT_EQ(game::ParseMapTemplate(Minimal(), "min")->Trees.at(0).LvId, 2);
    struct Case {
        const char* What;
        const char* Pointer;
        json Value;
        bool Refused;
        size_t Trees;
    };
    // Faults in the map itself refuse the whole template. A faulty tree is dropped and the map
    // survives, here with 0 trees because the template had only one. For refused cases the tree
    // count is not looked at.
    const Case cases[] = {
        {"no columns", "/XCnt", 0, true, 0},
        {"absurd size", "/ZCnt", 100000, true, 0},
        {"text for a number", "/MapWidth", "wide", true, 0},
        {"no death volume", "/DeadTriggers", json::array(), true, 0},
        {"bad volume size", "/DeadTriggers/0/Size", json::array({1, -1, 1}), true, 0},
        {"unknown tree kind", "/Trees/0/Kind", "Baobab", false, 0},
        {"tree off the ground", "/Trees/0/Position", json::array({-3, 0, 1}), false, 0},
        {"nothing to stand on", "/MidLayer/IsNeedPhyCollider", false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        json j = Minimal();
        // The pointer replaces one value in a new copy, so cases cannot affect each other.
        j[json::json_pointer(c.Pointer)] = c.Value;
        engine::LogCapture log;
        const auto map = game::ParseMapTemplate(j, "case");
        EXPECT_EQ(!map.has_value(), c.Refused);
        if (map) {
            EXPECT_EQ(map->Trees.size(), c.Trees);
        }
        // Required in both outcomes, so a skipped tree is reported as well as a refused map.
        EXPECT_TRUE(log.Contains("map template case: ")) << "a clear line names the template";
    }
    // Valid JSON that is a list instead of an object is refused, as is a name with no file behind
    // it.
    EXPECT_FALSE(game::ParseMapTemplate(json::array(), "list"));
    EXPECT_FALSE(game::LoadMapTemplate("Maps/NoSuchMap"));
}

TEST_F(MapTemplate, ExtrasCatchWhatLeavesTheFieldAndHoldWhatFallsIn) {
    engine::EngineOptions o;
    o.FrameSeconds = 0.02;
    engine::Engine e(std::move(o));
    engine::PhysicsSystem physics(e);
    const auto map = game::LoadMapTemplate("Maps/Meadow");
    ASSERT_TRUE(map);
    engine::GameObject* root = engine::GameObject::Create("MapRoot");
    // Only the extras are built, not the block layers, so no slab supports or stops the balls
    // below.
    engine::GameObject* decals = game::BuildMapExtras(*root, *map);
    EXPECT_EQ(decals->Name(), "DecalLayer");
    EXPECT_EQ(root->GetComponentsInChildren<game::DTreeUnit>().size(), map->Trees.size());

    // Notes the names of the triggers its ball enters, in order, which shows both what caught it
    // and that nothing else did.
    struct Watcher : engine::Component {
        std::vector<std::string> Entered;
        void OnTriggerEnter(const engine::CollisionInfo& i) override {
            Entered.push_back(engine::ResolveObject(i.Other)->Name());
        }
    };
    auto ball = [](glm::vec3 p) {
        engine::GameObject* o = engine::GameObject::Create("Ball");
        o->GetTransform().SetPosition(p);
        o->AddComponent<engine::Rigidbody>();
        o->AddComponent<engine::SphereCollider>()->SetRadius(0.3f);
        return o->AddComponent<Watcher>();
    };
    Watcher* outside = ball({-4.0f, 0.5f, 20.0f});  // walked off the west edge
    Watcher* inHole = ball({20.5f, -0.2f, 20.5f});  // dropped into a hole in the middle
    // 150 frames of 0.02 s are 3 s, time for one ball to reach the death volume and for the other
    // to settle.
    e.RunFrames(150);
    EXPECT_EQ(outside->Entered, std::vector<std::string>{"DeadTrigger"});
    EXPECT_TRUE(inHole->Entered.empty());
    // The ball rests on the bottom, whose upper face is at -0.6, so its centre ends one radius
    // higher, at -0.3.
    EXPECT_NEAR(inHole->GetTransform().Position().y, -0.6f + 0.3f, 0.03f);
}

}  // namespace
