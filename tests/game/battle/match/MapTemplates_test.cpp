// Map and digger templates: every catalogue map builds a playable map root from its data, and
// the digger templates carry what a battle needs.
#include "game/battle/match/MapTemplates.h"

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Template.h"
#include "game/battle/match/DiggerTemplates.h"
#include "game/battle/world/DTerrain.h"
#include "game/battle/world/DigPlayer.h"
#include "game/battle/world/MapRoot.h"
#include "game/config/CfgLoader.h"
#include "game/config/MapCfg.h"

namespace game {
namespace {

// Builds game objects from the registered templates and checks the parts that battle code reaches
// through their components. Each test follows the same path: create an engine and its physics
// system, register the templates, find one by name, instantiate it and inspect the result. The map
// test takes its names from the loaded catalogue, so a new entry is covered without a change here.
// The digger tests compare the two template names and then vary one authored value on a copy.
TEST(MapTemplates, EveryCatalogueMapBuildsItsTerrain) {
    engine::Engine eng;
    engine::PhysicsSystem physics(eng);
    RegisterMapTemplates();
    MapCfg cfg;
    ASSERT_TRUE(LoadCfg(cfg));
    ASSERT_FALSE(cfg.Entries.empty());
    for (const auto& entry : cfg.Entries) {
        const engine::Template* tpl = eng.Templates().Find(entry.MapRoot);
        ASSERT_NE(tpl, nullptr) << entry.MapRoot;
        engine::GameObject* go = engine::Instantiate(*tpl);
        ASSERT_NE(go, nullptr) << entry.MapRoot;
        auto* map = go->GetComponent<MapRoot>();
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(MapRoot::Instance(), map);
        ASSERT_NE(map->TopLayer.Get(), nullptr);
        ASSERT_NE(map->MidLayer.Get(), nullptr);
        // The middle layer holds one block for each grid cell, so its count must match the cell
        // counts along x and z.
        EXPECT_EQ(map->MidLayer->BlockCount(), map->XCnt * map->ZCnt);
        EXPECT_GT(map->MapWidth, 0.0f);
        // The centre of the map must be solid ground before anyone digs; the width serves for both
        // coordinates.
        EXPECT_FALSE(map->CheckPosIsHole(map->MapWidth * 0.5f, map->MapWidth * 0.5f));
        EXPECT_NE(eng.Find("地底层"), nullptr);
        EXPECT_NE(eng.Find("DeadTrigger"), nullptr);
        engine::Destroy(go);
        // Destroy alone leaves the object until the sweep. Sweeping here keeps the next map's
        // lookups by name from finding parts of this one.
        eng.SweepDestroyed();
    }
}

TEST(DiggerTemplates, RobotsThinkAndMastersDoNot) {
    engine::Engine eng;
    engine::PhysicsSystem physics(eng);
    RegisterDiggerTemplates();
    for (const char* name : {"Digger", "Robot"}) {
        const engine::Template* tpl = eng.Templates().Find(name);
        ASSERT_NE(tpl, nullptr) << name;
        engine::GameObject* go = engine::Instantiate(*tpl);
        auto* digger = go->GetComponent<DigPlayer>();
        ASSERT_NE(digger, nullptr);
        EXPECT_NE(digger->PhysicsBodyCom.Get(), nullptr);
        EXPECT_NE(digger->PhyCC.Get(), nullptr);
        EXPECT_NE(digger->Path, nullptr);
        // The carve centre trails the body.
        ASSERT_NE(digger->DigPointTf.Get(), nullptr);
        EXPECT_LT(digger->DigPointTf->GetTransform().LocalPosition().z, 0.0f);
        // Only the robot template gets an AI controller. The name is wrapped in a string because
        // comparing two char pointers would compare addresses, not text.
        EXPECT_EQ(digger->AICtr != nullptr, std::string(name) == "Robot");
    }
}

TEST(DiggerTemplates, TheAuthoredShapeChoosesTheBodyAndUnknownNamesStandOnABall) {
    // One authored shape name, whether it should give a ball instead of a capsule, and whether
    // building it should log a complaint.
    struct Case {
        const char* Shape;
        bool Ball;
        bool Logged;
    };
    for (const Case& c :
         {Case{"Sphere", true, false}, Case{"Capsule", false, false}, Case{"Cube", true, true}}) {
        SCOPED_TRACE(c.Shape);
        // A new engine for each case keeps templates and objects of the previous shape out of this
        // one.
        engine::Engine eng;
        engine::PhysicsSystem physics(eng);
        RegisterDiggerTemplates();
        const engine::Template* registered = eng.Templates().Find("Robot");
        ASSERT_NE(registered, nullptr);
        // The shape is changed on a copy, so the registered template keeps its own values.
        engine::Template authored = *registered;
        authored.Values["Shape"] = c.Shape;
        // The capture has to exist before Instantiate, since the message about an unknown shape
        // comes while the digger is built.
        engine::LogCapture log;
        engine::GameObject* go = engine::Instantiate(authored);
        auto* digger = go->GetComponent<DigPlayer>();
        ASSERT_NE(digger, nullptr);
        engine::Collider* shape = digger->PhyCC.Get();
        ASSERT_NE(shape, nullptr);
        // Exactly one of the two casts may succeed. For "Cube" it is the sphere, the fallback for
        // names that are not known.
        EXPECT_EQ(dynamic_cast<engine::SphereCollider*>(shape) != nullptr, c.Ball);
        EXPECT_EQ(dynamic_cast<engine::CapsuleCollider*>(shape) != nullptr, !c.Ball);
        // Either way the body stands on its feet: the shape's lowest point is the origin.
        EXPECT_NEAR(shape->Center().y, c.Ball ? 0.3f : 0.45f, 1e-6f);
        EXPECT_EQ(log.Contains("is neither"), c.Logged);
    }
}

}  // namespace
}  // namespace game
