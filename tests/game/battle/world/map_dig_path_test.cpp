// A digger carving its path into a real map: disc then capsules along the trail, owner and
// hole grid set, track marks laid, the effect and sound at their cadence.
#include "game/battle/world/MapDigPath.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Template.h"
#include "game/battle/world/DBlock.h"
#include "game/battle/world/DTerrain.h"
#include "game/battle/world/DTrackUnit.h"
#include "game/battle/world/MapRoot.h"
#include "game/config/BattleCfgSet.h"

namespace {

using game::DigPlayer;
using game::MapRoot;

// Drives one digger across a two-layer map on a real engine with physics and checks the ground,
// owners, hole grid and effects it leaves behind. RecordingWorld is installed through
// ScopedDigWorld, so sounds and effects land in its records while hole ownership is still read
// from the blocks. The fixture sets up engine, physics, world and mark template before it creates
// the map, and Digger() wires a player to the shared tables and a MapDigPath. The test then starts
// the battle, sets a direction, runs frames and inspects the trail.
struct RecordingWorld : game::DigWorld {
    std::optional<int> HoleOwnerOf(const engine::GameObject& o) const override {
        return game::DBlock::HoleOwnerOf(o);
    }
    void PlaySound(engine::GameObject&, const std::string& clip) override {
        Sounds.push_back(clip);
    }
    void PlayDigFX(glm::vec3, float life, float scale) override {
        // An effect with an unexpected life or scale adds 100, which breaks both the upper limit
        // and the match with the number of sounds in the test.
        Effects += (life == 0.5f && scale == 1.0f) ? 1 : 100;
    }
    std::vector<std::string> Sounds;
    int Effects = 0;
};

struct DigOnMap : ::testing::Test {
    DigOnMap() {
        engine::EngineOptions o;
        o.FrameSeconds = 0.02;
        engine = std::make_unique<engine::Engine>(std::move(o));
        physics = std::make_unique<engine::PhysicsSystem>(*engine);
        scope = std::make_unique<game::ScopedDigWorld>(world);
        auto track = std::make_shared<engine::Template>();
        track->Name = "TrackMark";
        track->Build = [](const engine::Template&) {
            engine::GameObject* go = engine::GameObject::Create("TrackMark");
            go->AddComponent<game::DTrackUnit>();
            return go;
        };
        // Registered under the same name that the map's TrackUnitTemplateList uses, so that marks
        // can be built from it.
        engine->Templates().Register(track);

        engine::GameObject* root = engine::GameObject::Create("Map");
        map = root->AddComponent<MapRoot>();
        auto* mid = engine::GameObject::Create("Mid", root)->AddComponent<game::DTerrain>();
        mid->IsNeedPhyCollider = false;
        mid->IsNeedPhyTrigger = true;
        auto* top = engine::GameObject::Create("Top", root)->AddComponent<game::DTerrain>();
        top->IsSyncData = true;
        map->MidLayer = mid;
        map->TopLayer = top;
        map->TrackUnitTemplateList = {"TrackMark"};
        // Layers, their flags and the template list are set first, because creation builds the
        // blocks from them.
        map->Create();

        tables.ActorAttrCfg.EntryList = {{.LvId = 1,
                                          .Exp = 10,
                                          .ScaleFactor = 1.0f,
                                          .DigMoveSpeed = 3.0f,
                                          .DigTurnSpeed = 90.0f,
                                          .DigRadius = 0.3f,
                                          .DigHoleLifeTime = 5.0f,
                                          .TrackRadius = 0.4f,
                                          .LeftTrackProbability = 100}};
    }
    // Left to themselves the members would go in reverse order of declaration, physics before
    // engine. Resetting them by hand takes the world out of use first and ends the engine while
    // the physics system still exists.
    ~DigOnMap() override {
        scope.reset();
        engine.reset();
        physics.reset();
    }

    DigPlayer* Digger(glm::vec3 pos) {
        engine::GameObject* o = engine::GameObject::Create("Digger");
        o->GetTransform().SetPosition(pos);
        auto* rb = o->AddComponent<engine::Rigidbody>();
        // Only turning about the vertical axis stays free, so the digger can steer but not tip
        // over.
        rb->SetConstraints(engine::FreezeRotationX | engine::FreezeRotationZ);
        auto* capsule = o->AddComponent<engine::CapsuleCollider>();
        capsule->SetRadius(0.3f);
        capsule->SetHeight(0.9f);
        capsule->SetCenter({0, 0.45f, 0});
        auto* d = o->AddComponent<DigPlayer>();
        d->PId = 4;
        d->IsRobot = false;
        d->PhysicsBodyCom = rb;
        d->PhyCC = capsule;
        // Held by pointer: the fixture's tables must stay alive as long as the digger does.
        d->Tables = &tables;
        // Digging and effects both start from the digger's own position, with no offset to allow
        // for in the checks.
        d->DigPointTf = o;
        d->DigFXPointTf = o;
        d->Path = std::make_unique<game::MapDigPath>();
        return d;
    }

    RecordingWorld world;
    std::unique_ptr<engine::Engine> engine;
    std::unique_ptr<engine::PhysicsSystem> physics;
    std::unique_ptr<game::ScopedDigWorld> scope;
    MapRoot* map = nullptr;
    game::BattleCfgSet tables;
};

TEST_F(DigOnMap, MovingDiggerCarvesItsTrailIntoBothLayers) {
    // z = 5.5 is the middle of row 5, so a move along x keeps the trail in that row.
    DigPlayer* d = Digger({1.5f, 0, 5.5f});
    d->OnBattleStart(1, "Ann");
    d->UpdateMoveDir({1, 0, 0});
    engine->RunFrames(40);  // 0.8 s at 3 units/s
    const float x = d->GetTransform().Position().x;
    // At full speed the digger covers 3 × 0.8 = 2.4 units, from 1.5 to about 3.9. Any x above 3
    // gives the loop below at least block 1 to check; at 3.9 its limit is 3 - 1 = 2, which leaves
    // out the newest blocks near the digger.
    ASSERT_GT(x, 3.0f);
    // Blocks along the trail carry the digger as owner in both layers and read as holes.
    for (int bx = 1; bx < static_cast<int>(x) - 1; ++bx) {
        EXPECT_EQ(map->TopLayer->Block(bx, 5)->CurHoleOwnerPId(), 4) << bx;
        EXPECT_EQ(map->MidLayer->Block(bx, 5)->CurHoleOwnerPId(), 4) << bx;
        EXPECT_TRUE(map->CheckPosIsHole(bx + 0.5f, 5.5f)) << bx;
        EXPECT_LT(game::SignedArea2(map->TopLayer->Block(bx, 5)->Polygons().front()) / 2e10, 0.95)
            << "ground removed from block " << bx;
    }
    // Far from the trail nothing changed.
    EXPECT_EQ(map->TopLayer->Block(8, 1)->CurHoleOwnerPId(), -1);
    EXPECT_FALSE(map->CheckPosIsHole(8.5f, 1.5f));
    // Left-track probability 100: marks at each capsule's first points.
    EXPECT_NE(engine->Find("TrackMark"), nullptr);
    // The effect and the "chantu" sound at most every 0.1 s of carving steps.
    EXPECT_GT(world.Effects, 0);
    // Steps 0.1 s apart within 0.8 s give at most 8 effects, plus one at the start.
    EXPECT_LE(world.Effects, 9);
    EXPECT_EQ(world.Sounds.size(), static_cast<size_t>(world.Effects));
    EXPECT_EQ(world.Sounds.front(), "chantu");
}

}  // namespace
