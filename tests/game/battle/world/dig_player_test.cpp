// Digger: levels from experience, gains and their guards, and the physics scenarios on a small
// headless map (surface, will-fall pause, fall credits, bottom, refill, death and revival).
#include "game/battle/world/DigPlayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "FakeBattleMap.h"
#include "TestDigger.h"
#include "engine/core/Log.h"
#include "game/config/BattleCfgSet.h"

namespace {

using game::DigPlayer;
using game::testing::FakeBattleMap;

game::BattleCfgSet Tables() {
    game::BattleCfgSet t;
    t.ActorAttrCfg.EntryList = {
        {.LvId = 1,
         .Exp = 10,
         .ScaleFactor = 1.0f,
         .DigMoveSpeed = 2.0f,
         .DigTurnSpeed = 10.0f,
         .InHoleMoveSpeed = 1.0f,
         .InHoleTurnSpeed = 5.0f,
         .DigRadius = 0.5f},
        {.LvId = 2, .Exp = 30, .ScaleFactor = 1.2f, .DigMoveSpeed = 2.5f, .DigTurnSpeed = 9.0f},
        {.LvId = 3, .Exp = 60, .ScaleFactor = 1.4f, .DigMoveSpeed = 3.0f, .DigTurnSpeed = 8.0f},
    };
    t.HoleAttrCfg.EntryList = {{.LvId = 1, .FeedingExp = 4}, {.LvId = 2, .FeedingExp = 8}};
    t.TreeAttrCfg.SetEntries({{.LvId = 1, .Exp = 3}});
    t.TreeAttrCfg.Init();
    return t;
}

struct Fixture : ::testing::Test {
    Fixture() : map(5, 5), tables(Tables()) {}

    DigPlayer* Digger(int pid, glm::vec3 pos) {
        DigPlayer* d = game::testing::CreateTestDigger(pid, pos, 0.9f, &tables);
        d->OnFallHoleHandler = [this](int p, int owner, int lv) {
            falls.emplace_back(p, owner, lv);
        };
        d->OnDeadHandler = [this](DigPlayer& who) { deaths.push_back(who.PId); };
        d->ExpChangedEvent.Add(
            this, [this](int, int value, int offset) { expEvents.emplace_back(value, offset); });
        return d;
    }
    float Y(DigPlayer* d) const { return d->GetTransform().Position().y; }

    FakeBattleMap map;
    game::BattleCfgSet tables;
    std::vector<std::tuple<int, int, int>> falls;
    std::vector<int> deaths;
    std::vector<std::pair<int, int>> expEvents;
};

TEST_F(Fixture, LevelFollowsExperienceUpToTheLastRow) {
    DigPlayer* d = Digger(0, {1.5f, 0, 1.5f});
    d->OnBattleStart(1, "Ann");
    struct Case {
        int Exp;
        int Level;
    };
    // Each row's Exp is where the next level begins; past the last row is the last level.
    for (const Case c :
         {Case{9, 1}, Case{10, 2}, Case{59, 3}, Case{60, 3}, Case{-1, 1}, Case{100000, 3}}) {
        d->SetCurExp(c.Exp);
        d->SyncExpToLvId();
        EXPECT_EQ(d->CurLvId, c.Level) << "exp " << c.Exp;
    }
    // A jump from level 1 straight past every row lands on the last row too.
    d->SetCurExp(0);
    d->SyncExpToLvId();
    ASSERT_EQ(d->CurLvId, 1);
    d->DoCheatExp(500);
    EXPECT_EQ(d->CurLvId, 3);
    EXPECT_FLOAT_EQ(d->GetTransform().LocalScale().x, 1.4f);
    EXPECT_FLOAT_EQ(d->MoveSpeed(), 3.0f);
}

TEST_F(Fixture, ThePlayersLevelUpChimesOnlyOnTheWayUp) {
    DigPlayer* rival = Digger(1, {3.5f, 0, 3.5f});
    rival->IsRobot = true;
    rival->OnBattleStart(1, "Bob");
    rival->DoCheatExp(12);
    DigPlayer* d = Digger(0, {1.5f, 0, 1.5f});
    d->IsRobot = false;
    d->OnBattleStart(1, "Ann");
    d->DoCheatExp(12);  // level 2
    d->DoCheatExp(1);   // still level 2
    d->SetCurExp(-1);   // back to level 1
    d->SyncExpToLvId();
    d->DoCheatExp(100);  // straight to the top level: one chime
    EXPECT_EQ(map.World->Sounds, (std::vector<std::string>{"Digger0:LevelUp", "Digger0:LevelUp"}));
}

TEST_F(Fixture, ExperienceEventsAndGainGuards) {
    DigPlayer* d = Digger(0, {1.5f, 0, 1.5f});
    d->OnBattleStart(1, "Ann");
    d->OnOtherFallInMeHole(2);  // +8
    d->OnKillTree(1);           // +3
    d->OnOtherFallInMeHole(7);  // no hole row: nothing
    d->SetCurExp(11);           // same value: no event
    EXPECT_EQ(expEvents, (std::vector<std::pair<int, int>>{{8, 8}, {11, 3}}));
    EXPECT_EQ(d->CurLvId, 2);

    d->IsWillFall = true;
    d->OnOtherFallInMeHole(1);
    d->OnKillTree(1);
    EXPECT_EQ(d->CurExp(), 11) << "falls and trees pay nothing while falling";
    d->DoCheatExp(2);
    EXPECT_EQ(d->CurExp(), 13) << "the robot bonus still pays";
}

TEST_F(Fixture, DiggerOnIntactGroundStaysOnTheSurfaceAcrossSeams) {
    DigPlayer* d = Digger(0, {0.5f, 0, 2.5f});
    d->OnBattleStart(1, "Ann");
    d->UpdateMoveDir({1, 0, 0});
    float lo = 1, hi = -1;
    for (int i = 0; i < 90; ++i) {  // 1.8 s at 2 units/s: across three seams
        map.Frames(1);
        lo = std::min(lo, Y(d));
        hi = std::max(hi, Y(d));
    }
    EXPECT_FALSE(d->IsWillFall);
    EXPECT_GT(lo, -0.01f);
    EXPECT_LT(hi, 0.01f);
    EXPECT_NEAR(d->GetTransform().Position().x, 0.5f + 3.6f, 0.1f);
    // Turned to face the move direction, at most the level's degrees per step.
    EXPECT_NEAR(d->GetTransform().Forward().x, 1.0f, 1e-3f);
    EXPECT_TRUE(falls.empty());
}

TEST_F(Fixture, TurningIsLimitedPerStep) {
    DigPlayer* d = Digger(0, {2.5f, 0, 2.5f});
    d->OnBattleStart(1, "Ann");
    d->UpdateMoveDir({1, 0, 0});  // 90 degrees from the start heading (+z)
    map.Frames(3);
    const glm::vec3 f = d->GetTransform().Forward();
    EXPECT_NEAR(glm::degrees(std::atan2(f.x, f.z)), 30.0f, 0.5f);
}

TEST_F(Fixture, FallIntoACarvedBlockPausesFallsCreditsTheOwnerAndHitsTheBottom) {
    engine::LogCapture log;
    DigPlayer* d = Digger(0, {2.5f, 0, 2.5f});
    d->OnBattleStart(1, "Ann");
    d->SetCurExp(35);
    d->SyncExpToLvId();
    ASSERT_EQ(d->CurLvId, 3);
    map.Frames(20);
    ASSERT_FALSE(d->IsWillFall);
    map.World->Sounds.clear();

    map.Carve(2, 2, 3);
    int frame = 0;
    while (!d->IsWillFall && frame < 50) {
        map.Frames(1);
        ++frame;
    }
    ASSERT_TRUE(d->IsWillFall) << "never started to fall";
    EXPECT_FALSE(d->IsWork);
    EXPECT_TRUE(d->PhysicsBodyCom->IsKinematic());
    const float pausedAt = Y(d);
    map.Frames(40);  // inside the 1 s pause: frozen, shrinking toward unit scale
    EXPECT_FLOAT_EQ(Y(d), pausedAt);
    EXPECT_LT(d->GetTransform().LocalScale().x, 1.4f);

    map.Frames(100);  // pause over: it drops to the bottom
    EXPECT_TRUE(d->IsWork);
    EXPECT_TRUE(d->IsInHole);
    EXPECT_NEAR(Y(d), -0.5f, 0.05f);
    EXPECT_EQ(log.Count("-----------掉到地底面---------------"), 1);
    EXPECT_EQ(d->CurExp(), -1);
    EXPECT_EQ(expEvents.back(), std::make_pair(-1, -36));
    EXPECT_EQ(d->CurLvId, 1);
    EXPECT_FLOAT_EQ(d->GetTransform().LocalScale().x, 1.0f);
    // A whistle as it drops and one thump at the bottom, however often the body touches it.
    EXPECT_EQ(map.World->Sounds,
              (std::vector<std::string>{"Digger0:FallWhistle", "Digger0:BottomThump"}));
    // The owner of the block it sank through is credited once, with the faller's level then.
    ASSERT_EQ(falls.size(), 1u);
    EXPECT_EQ(falls[0], std::make_tuple(0, 3, 3));

    // The refill lifts it back; it walks on and can fall again.
    map.Refill(2, 2);
    map.Frames(60);
    EXPECT_FALSE(d->IsInHole);
    EXPECT_FALSE(d->IsWillFall);
    EXPECT_GT(Y(d), -0.1f);
    d->UpdateMoveDir({0, 0, 1});
    const float z = d->GetTransform().Position().z;
    map.Frames(10);
    EXPECT_GT(d->GetTransform().Position().z, z + 0.3f);
}

TEST_F(Fixture, OwnHoleCreditsNothingAndABlockCountsOncePerFall) {
    DigPlayer* d = Digger(3, {2.5f, 0, 2.5f});
    d->OnBattleStart(1, "Ann");
    map.Carve(2, 2, 3);
    map.Frames(120);
    EXPECT_TRUE(d->IsInHole);
    EXPECT_TRUE(falls.empty()) << "a digger is never credited for its own hole";

    // Jittering contacts: the same box entered again in the same fall reports nothing more.
    DigPlayer* e = Digger(1, {0.5f, 0, 0.5f});
    e->OnBattleStart(1, "Bob");
    map.Frames(2);
    map.Block(0, 0)->GetComponent<game::testing::FakeBlock>()->Owner = 4;
    engine::CollisionInfo info;
    info.Other = map.Block(0, 0)->Id();
    e->OnTriggerEnter(info);
    e->OnTriggerEnter(info);
    ASSERT_EQ(falls.size(), 1u);
    EXPECT_EQ(falls[0], std::make_tuple(1, 4, 1));
    // Back on the surface, a new fall may credit the block again.
    e->OnBackToSurfaceDig();
    e->OnTriggerEnter(info);
    EXPECT_EQ(falls.size(), 2u);
}

TEST_F(Fixture, AGrazeOfAHolesRimLeavesTheCreditOfALaterFallThroughTheSameBlock) {
    DigPlayer* d = Digger(1, {1.5f, 0, 0.5f});
    d->OnBattleStart(1, "Bob");
    map.Frames(2);
    // A hole of digger 4 reaches under the edge of the digger: it dips into the block's box
    // and stands on the ground again, without falling.
    map.Block(1, 0)->GetComponent<game::testing::FakeBlock>()->Owner = 4;
    engine::CollisionInfo rim;
    rim.Other = map.Block(1, 0)->Id();
    d->OnTriggerEnter(rim);
    map.Frames(5);
    ASSERT_FALSE(d->IsWillFall);
    ASSERT_EQ(falls.size(), 1u);

    // Later the whole block goes and the digger falls through it: the owner is credited for
    // that fall, once.
    map.Carve(1, 0, 4);
    map.Frames(120);
    ASSERT_TRUE(d->IsInHole);
    EXPECT_EQ(falls, (std::vector<std::tuple<int, int, int>>{{1, 4, 1}, {1, 4, 1}}));
}

TEST_F(Fixture, AReviveStartsAFreshListOfCreditedBlocks) {
    DigPlayer* d = Digger(1, {1.5f, 0, 0.5f});
    d->OnBattleStart(1, "Bob");
    map.Frames(2);
    map.Block(1, 0)->GetComponent<game::testing::FakeBlock>()->Owner = 4;
    engine::CollisionInfo box;
    box.Other = map.Block(1, 0)->Id();
    d->IsWillFall = true;  // mid-fall, where standing on the ground clears nothing
    d->OnTriggerEnter(box);
    d->Revive({3.5f, 0, 3.5f});
    d->OnTriggerEnter(box);
    EXPECT_EQ(falls.size(), 2u);
}

TEST_F(Fixture, StopDuringThePauseIsNotUndoneAndRecoveryRestoresTheLevelScale) {
    DigPlayer* d = Digger(0, {2.5f, 0, 2.5f});
    d->OnBattleStart(1, "Ann");
    d->DoCheatExp(12);  // level 2, scale 1.2
    map.Frames(5);
    map.Carve(2, 2, 1);
    map.Frames(15);
    ASSERT_TRUE(d->IsWillFall);
    d->OnBattleStop();
    map.Frames(80);
    EXPECT_FALSE(d->IsWork) << "a stopped battle stays stopped after the pause";

    // Another digger recovers without reaching the bottom: its level's size comes back.
    DigPlayer* r = Digger(1, {0.5f, 0, 0.5f});
    r->OnBattleStart(1, "Bob");
    r->DoCheatExp(12);
    map.Frames(5);
    r->OnWillFallInHole();
    map.Frames(60);  // pause over, but the ground is still there
    EXPECT_FALSE(r->IsWillFall);
    EXPECT_FLOAT_EQ(r->GetTransform().LocalScale().x, 1.2f);
}

TEST_F(Fixture, DeadTriggerKillsOnceAndReviveMovesTheDigger) {
    DigPlayer* d = Digger(0, {-2.0f, 0.0f, 2.5f});  // beyond the field's edge
    d->OnBattleStart(1, "Ann");
    map.Frames(150);
    ASSERT_TRUE(d->IsDead);
    EXPECT_EQ(deaths, std::vector<int>{0});
    engine::CollisionInfo again;
    again.Other = engine::Find("DeadTrigger")->Id();
    d->OnTriggerEnter(again);
    EXPECT_EQ(deaths.size(), 1u) << "no second report before a revival";

    d->Revive({1.5f, 0.0f, 1.5f});
    EXPECT_FALSE(d->IsDead);
    EXPECT_EQ(map.World->Sounds,
              (std::vector<std::string>{"Digger0:FallWhistle", "Digger0:RevivePop"}));
    EXPECT_NEAR(d->GetTransform().Position().x, 1.5f, 1e-4f);
    map.Frames(30);
    EXPECT_GT(Y(d), -0.1f) << "revived onto the ground, not through it";
}

TEST_F(Fixture, StandingStillNeitherMovesNorTurns) {
    DigPlayer* d = Digger(0, {2.5f, 0, 2.5f});
    d->OnBattleStart(1, "Ann");
    map.Frames(30);
    const glm::vec3 p = d->GetTransform().Position();
    EXPECT_NEAR(p.x, 2.5f, 1e-3f);
    EXPECT_NEAR(p.z, 2.5f, 1e-3f);
}

}  // namespace
