// Battle table: first row for GetEntry, last row for GetRobotCnt, and the hard-level bounds.
#include "game/config/BattleCfg.h"

#include <gtest/gtest.h>

#include <limits>

namespace game {
namespace {

TEST(BattleCfg, LookupsWithoutInitAndDuplicateRows) {
    BattleCfg cfg;
    cfg.EntryList = {{.HardLvId = 1, .RobotCfgIdList = {1, 1}},
                     {.HardLvId = 2, .RobotCfgIdList = {1, 2, 3}},
                     {.HardLvId = 2, .RobotCfgIdList = {4}},
                     {.HardLvId = 3, .RobotCfgIdList = {}}};
    // Level 2 occurs twice, and the two lookups disagree on purpose: GetEntry finds row 1 with
    // three robots, while GetRobotCnt counts row 2 with one.
    ASSERT_NE(cfg.GetEntry(2), nullptr);
    EXPECT_EQ(cfg.GetEntry(2), &cfg.EntryList[1]) << "GetEntry takes the first row";
    EXPECT_EQ(cfg.GetRobotCnt(2), 1) << "GetRobotCnt counts the last row";
    EXPECT_EQ(cfg.GetRobotCnt(1), 2);
    EXPECT_EQ(cfg.GetRobotCnt(3), 0);
    EXPECT_EQ(cfg.GetEntry(9), nullptr);
    EXPECT_EQ(cfg.GetRobotCnt(9), 0);
    // The maximum runs over the rows, so it includes the three-robot row that GetRobotCnt(2)
    // passes over.
    EXPECT_EQ(cfg.MaxRobotCnt(), 3);
}

TEST(BattleCfg, InitComputesBoundsAndDestroyResetsThem) {
    BattleCfg cfg;
    EXPECT_EQ(cfg.MinHardLvId(), 0);
    EXPECT_EQ(cfg.MaxHardLvId(), 0);
    // Unsorted ids with a negative one show that the bounds come from scanning the rows, not from
    // the first and last.
    cfg.EntryList = {{.HardLvId = 5}, {.HardLvId = -2}, {.HardLvId = 11}, {.HardLvId = 3}};
    cfg.Init();
    EXPECT_EQ(cfg.MinHardLvId(), -2);
    EXPECT_EQ(cfg.MaxHardLvId(), 11);
    cfg.Destroy();
    EXPECT_EQ(cfg.MinHardLvId(), 0);
    EXPECT_EQ(cfg.MaxHardLvId(), 0);

    // A single row must supply both bounds; a minimum that started from 0 would stay at 0 here.
    BattleCfg single;
    single.EntryList = {{.HardLvId = 7}};
    single.Init();
    EXPECT_EQ(single.MinHardLvId(), 7);
    EXPECT_EQ(single.MaxHardLvId(), 7);
}

TEST(BattleCfg, EmptyTableLeavesInvertedBounds) {
    BattleCfg cfg;
    cfg.Init();
    // With no rows the minimum stays above the maximum, so a loop from one to the other runs zero
    // times, but subtracting them would overflow.
    EXPECT_EQ(cfg.MinHardLvId(), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(cfg.MaxHardLvId(), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(cfg.MaxRobotCnt(), 0);
}

}  // namespace
}  // namespace game
