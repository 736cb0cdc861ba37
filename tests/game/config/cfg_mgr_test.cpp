// The battle scene's table component: loaded on creation, reachable while alive, gone from
// Instance once destroyed, without clearing a newer instance.
#include "game/config/CfgMgr.h"

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/scene/GameObject.h"

namespace game {
namespace {

TEST(CfgMgr, LoadsOnCreationAndClearsItsInstanceOnDestruction) {
    engine::Engine engine;
    EXPECT_EQ(CfgMgr::Instance(), nullptr);
    auto* first = engine::GameObject::Create("CfgMgr")->AddComponent<CfgMgr>();
    ASSERT_EQ(CfgMgr::Instance(), first);
    EXPECT_NE(first->ActorAttrCfg.GetEntry(1), nullptr);
    EXPECT_NE(first->HoleAttrCfg.GetEntry(1), nullptr);
    EXPECT_NE(first->RobotCfg.GetEntry(10), nullptr);
    EXPECT_GT(first->BattleCfg.GetRobotCnt(1), 0);
    EXPECT_GT(first->TreeAttrCfg.GetExp(1), 0) << "the tree lookup is built";

    // The next battle scene's manager arrives before the old one is swept.
    auto* second = engine::GameObject::Create("CfgMgr")->AddComponent<CfgMgr>();
    EXPECT_EQ(CfgMgr::Instance(), second);
    engine.Destroy(&first->GetGameObject());
    engine.SweepDestroyed();
    EXPECT_EQ(CfgMgr::Instance(), second) << "the old one leaves the new one in place";

    engine.Destroy(&second->GetGameObject());
    engine.SweepDestroyed();
    EXPECT_EQ(CfgMgr::Instance(), nullptr);
}

}  // namespace
}  // namespace game
