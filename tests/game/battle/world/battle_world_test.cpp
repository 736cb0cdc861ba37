// Diggers and trees on a real small map (terrain layers, carves, refill timers, trigger boxes),
// headless: the falls, credits, bottom, refill lift, death volume and tree deaths end to end.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <tuple>
#include <vector>

#include "TestDigger.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "game/battle/world/DBlock.h"
#include "game/battle/world/DTerrain.h"
#include "game/battle/world/DTreeUnit.h"
#include "game/battle/world/DigPlayer.h"
#include "game/battle/world/DigShape.h"
#include "game/battle/world/MapRoot.h"
#include "game/config/BattleCfgSet.h"

namespace {

using game::DigPlayer;
using game::DTreeUnit;

struct World : game::MapDigWorld {
    void OnTreeDead(int killer, DTreeUnit&) override { TreeKills.push_back(killer); }
    std::vector<int> TreeKills;
};

class BattleWorld : public ::testing::Test {
protected:
    BattleWorld() {
        engine::EngineOptions o;
        o.FrameSeconds = 0.02;  // one physics step per frame
        engine_ = std::make_unique<engine::Engine>(std::move(o));
        physics_ = std::make_unique<engine::PhysicsSystem>(*engine_);
        scope_ = std::make_unique<game::ScopedDigWorld>(world_);
        tables_.ActorAttrCfg.EntryList = {
            {.LvId = 1, .Exp = 10, .DigMoveSpeed = 2.0f, .DigTurnSpeed = 10.0f},
            {.LvId = 2, .Exp = 30, .ScaleFactor = 1.2f, .DigMoveSpeed = 2.0f},
        };
        tables_.TreeAttrCfg.SetEntries({{.LvId = 1, .Exp = 3}});
        tables_.TreeAttrCfg.Init();
        BuildMap(6);
    }
    ~BattleWorld() override {
        scope_.reset();
        engine_.reset();
        physics_.reset();
    }

    // The layout of the authored maps: a thin visual top layer, and a middle layer that
    // carries the collision meshes, the trigger boxes and the hole grid.
    void BuildMap(int side) {
        engine::GameObject* root = engine::GameObject::Create("Map");
        map_ = root->AddComponent<game::MapRoot>();
        map_->XCnt = map_->ZCnt = side;
        map_->MapWidth = map_->MapHeight = float(side);
        auto layer = [&](const char* name, bool physics) {
            auto* t = engine::GameObject::Create(name, root)->AddComponent<game::DTerrain>();
            t->IsNeedPhyCollider = physics;
            t->IsNeedPhyTrigger = physics;
            t->IsSyncData = physics;
            t->Depth = physics ? 1.0f : 0.1f;
            t->SimplifyEpsilonPercent = 1.5f;
            return t;
        };
        map_->MidLayer = layer("MidLayer", true);
        map_->TopLayer = layer("TopLayer", false);
        map_->Create();
        engine::GameObject* bottom = engine::GameObject::Create("地底层", root);
        bottom->GetTransform().SetPosition({side * 0.5f, -1.1f, side * 0.5f});
        bottom->AddComponent<engine::BoxCollider>()->SetSize({float(side), 1, float(side)});
        engine::GameObject* dead = engine::GameObject::Create("DeadTrigger", root);
        dead->GetTransform().SetPosition({side * 0.5f, -8, side * 0.5f});
        auto* box = dead->AddComponent<engine::BoxCollider>();
        box->SetSize({side + 60.0f, 4, side + 60.0f});
        box->SetIsTrigger(true);
    }

    void Carve(glm::vec2 at, float radius, int pid, float life = 3.0f) {
        game::DigShape shape;
        shape.DigRadius = radius;
        shape.SetMoveFlag(game::DigShape::Disc);
        shape.SetCurrentDigPos(at);
        shape.BuildVertices(at);
        map_->ExecuteClip(shape, pid, 1, life, 0);
    }

    DigPlayer* Digger(int pid, glm::vec3 pos) {
        DigPlayer* d = game::testing::CreateTestDigger(pid, pos, 1.0f, &tables_);
        d->OnFallHoleHandler = [this](int p, int owner, int lv) {
            falls_.emplace_back(p, owner, lv);
        };
        d->OnDeadHandler = [this](DigPlayer& who) { deaths_.push_back(who.PId); };
        d->OnBattleStart(1, "D" + std::to_string(pid));
        return d;
    }

    DTreeUnit* Tree(glm::vec3 pos) {
        engine::GameObject* o = engine::GameObject::Create("Tree", &map_->GetGameObject());
        o->GetTransform().SetPosition(pos);
        o->AddComponent<engine::Rigidbody>()->SetMass(5);
        auto* box = o->AddComponent<engine::BoxCollider>();
        box->SetSize({0.3f, 2.0f, 0.3f});
        box->SetCenter({0, 1.0f, 0});
        return o->AddComponent<DTreeUnit>();
    }

    void Frames(int n) { engine_->RunFrames(n); }
    static float Y(const engine::Component* c) { return c->GetTransform().Position().y; }

    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<engine::PhysicsSystem> physics_;
    World world_;
    std::unique_ptr<game::ScopedDigWorld> scope_;
    game::BattleCfgSet tables_;
    game::MapRoot* map_ = nullptr;
    std::vector<std::tuple<int, int, int>> falls_;
    std::vector<int> deaths_;
};

// Carves once, from its physics step, as a digger does; made after the map, so it steps
// after the terrain layers have flushed their rebuilds for that step.
struct StepCarver : engine::Component {
    std::function<void()> CarveOnce;
    void FixedUpdate() override {
        if (CarveOnce) {
            CarveOnce();
            CarveOnce = nullptr;
        }
    }
};

TEST_F(BattleWorld, ACarveIsNoGroundForThePhysicsStepOfItsOwnTick) {
    engine::GameObject* ball = engine::GameObject::Create("Ball");
    ball->GetTransform().SetPosition({2.5f, 0.3f, 2.5f});
    ball->AddComponent<engine::Rigidbody>()->SetMass(1);
    ball->AddComponent<engine::SphereCollider>()->SetRadius(0.3f);
    Frames(30);
    const float resting = Y(ball->GetComponent<engine::Rigidbody>());
    ASSERT_NEAR(resting, 0.3f, 0.02f);

    auto* carver = engine::GameObject::Create("Carver")->AddComponent<StepCarver>();
    carver->CarveOnce = [this] { Carve({2.5f, 2.5f}, 0.9f, 4); };
    Frames(1);  // one physics step: the carve's and the hole grid's
    EXPECT_TRUE(map_->CheckPosIsHole(2.5f, 2.5f));
    EXPECT_LT(Y(ball->GetComponent<engine::Rigidbody>()), resting - 0.002f)
        << "the physics still stood the ball on the carved ground";
}

TEST_F(BattleWorld, DiggerFallsThroughACarvedHoleToTheBottomAndARefillLiftsItBack) {
    engine::LogCapture log;
    DigPlayer* d = Digger(0, {3.0f, 0, 3.0f});
    Frames(30);
    EXPECT_FALSE(d->IsWillFall) << "intact ground holds it";
    EXPECT_GT(Y(d), -0.02f);
    EXPECT_TRUE(falls_.empty());

    Carve({3.0f, 3.0f}, 0.7f, 4, 4.0f);  // digger 4 opens a hole under it, refilled after 4 s
    Frames(10);
    ASSERT_TRUE(d->IsWillFall);
    EXPECT_FALSE(d->IsWork);
    Frames(100);  // the pause, then the drop
    EXPECT_TRUE(d->IsInHole);
    EXPECT_EQ(log.Count("-----------掉到地底面---------------"), 1);
    EXPECT_EQ(d->CurExp(), -1);
    EXPECT_EQ(d->CurLvId, 1);
    // The disc touches the four blocks around (3, 3): each credits its owner once.
    EXPECT_GE(falls_.size(), 1u);
    EXPECT_LE(falls_.size(), 4u);
    for (const auto& f : falls_) {
        EXPECT_EQ(f, std::make_tuple(0, 4, 1));
    }

    Frames(200);  // past the refill
    EXPECT_FALSE(d->IsInHole);
    EXPECT_FALSE(d->IsWillFall);
    EXPECT_GT(Y(d), -0.1f);
    d->UpdateMoveDir({1, 0, 0});
    Frames(20);
    EXPECT_GT(d->GetTransform().Position().x, 3.5f) << "it moves on again";
}

TEST_F(BattleWorld, DiggerNeverCreditsItselfAndDeathVolumeKillsOffTheField) {
    DigPlayer* d = Digger(2, {1.5f, 0, 1.5f});
    Frames(5);
    Carve({1.5f, 1.5f}, 0.7f, 2);
    Frames(120);
    EXPECT_TRUE(d->IsInHole);
    EXPECT_TRUE(falls_.empty());

    DigPlayer* e = Digger(3, {4.5f, 0, 4.5f});
    e->UpdateMoveDir({1, 0, 0});
    Frames(200);  // walks off the east edge and falls into the death volume
    EXPECT_EQ(deaths_, std::vector<int>{3});
    e->Revive({4.5f, 0, 1.5f});
    e->UpdateMoveDir({0, 0, 0});
    Frames(30);
    EXPECT_FALSE(e->IsDead);
    EXPECT_GT(Y(e), -0.1f);
}

TEST_F(BattleWorld, TreesSinkAndCreditOnceToppleWithoutCreditAndRefilledOwnersCreditNobody) {
    DTreeUnit* sinking = Tree({1.5f, 0, 4.5f});
    DTreeUnit* toppling = Tree({4.5f, 0, 4.5f});
    DTreeUnit* late = Tree({4.5f, 0, 1.5f});
    Frames(10);
    int removed = 0;
    sinking->DeadHandler = [&removed](DTreeUnit&) { ++removed; };
    engine::Handle<DTreeUnit> sinkingHandle(sinking);
    Carve({1.5f, 4.5f}, 0.6f, 5);
    Frames(40);  // sinks, dies, and is removed a quarter second later
    EXPECT_EQ(removed, 1);
    EXPECT_FALSE(sinkingHandle);
    EXPECT_EQ(world_.TreeKills, std::vector<int>{5});

    toppling->GetTransform().SetRotation(glm::angleAxis(glm::radians(-60.0f), glm::vec3(1, 0, 0)));
    Frames(2);
    EXPECT_TRUE(toppling->IsFallDown);
    EXPECT_EQ(world_.TreeKills.size(), 1u) << "intact ground credits nobody";

    // The hole under the last tree refills before it dies: its block's owner is -1 again.
    Carve({4.5f, 1.5f}, 0.6f, 6, 0.1f);
    Frames(1);
    late->GetGameObject().GetComponent<engine::Rigidbody>()->SetIsKinematic(
        true);  // held up meanwhile
    Frames(20);
    ASSERT_EQ(map_->MidLayer->Block(4, 1)->CurHoleOwnerPId(), -1);
    late->GetTransform().SetPosition({4.5f, -0.5f, 1.5f});
    late->FixedUpdate();
    EXPECT_TRUE(late->IsFallDown);
    EXPECT_EQ(world_.TreeKills.size(), 1u);
}

TEST_F(BattleWorld, DiggerCrossingManySeamsOnIntactGroundKeepsASteadyHeight) {
    DigPlayer* d = Digger(0, {0.5f, 0, 0.7f});
    Frames(10);
    d->UpdateMoveDir(glm::normalize(glm::vec3(1, 0, 0.8f)));
    float lo = 1, hi = -1;
    for (int i = 0; i < 100; ++i) {  // 4 units of travel, across x and z seams and corners
        Frames(1);
        lo = std::min(lo, Y(d));
        hi = std::max(hi, Y(d));
    }
    EXPECT_LT(hi - lo, 0.006f);
    EXPECT_FALSE(d->IsWillFall);
}

}  // namespace
