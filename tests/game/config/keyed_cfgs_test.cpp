// Tree and hard-level adjustment tables: built lookups where the first row of a key wins,
// 0 for a key without a row, and nothing answered once the lookup is dropped.
#include <gtest/gtest.h>

#include "game/config/HardLvAdjustCfg.h"
#include "game/config/TreeAttrCfg.h"

namespace game {
namespace {

TEST(KeyedCfgs, TreeExpByLevelFirstRowWins) {
    TreeAttrCfg trees;
    trees.SetEntries({{.LvId = 1, .Exp = 2}, {.LvId = 2, .Exp = 5}, {.LvId = 1, .Exp = 40}});
    EXPECT_EQ(trees.GetExp(1), 0) << "no lookup before Init";
    trees.Init();
    EXPECT_EQ(trees.GetExp(1), 2);
    EXPECT_EQ(trees.GetExp(2), 5);
    EXPECT_EQ(trees.GetExp(3), 0);
    trees.Init();  // building again starts from an empty lookup
    EXPECT_EQ(trees.GetExp(1), 2);
    trees.Destroy();
    EXPECT_EQ(trees.GetExp(2), 0);
}

TEST(KeyedCfgs, HardLvOffsetByPlaceFirstRowWins) {
    HardLvAdjustCfg adjust;
    adjust.SetEntries({{.Ranking = 1, .HardLvAdjustOffset = 2},
                       {.Ranking = 2, .HardLvAdjustOffset = 0},
                       {.Ranking = 5, .HardLvAdjustOffset = -1},
                       {.Ranking = 1, .HardLvAdjustOffset = -9}});
    adjust.Init();
    EXPECT_EQ(adjust.GetHardLvAdjustOffset(1), 2);
    EXPECT_EQ(adjust.GetHardLvAdjustOffset(5), -1);
    EXPECT_EQ(adjust.GetHardLvAdjustOffset(3), 0) << "a place without a row keeps the level";
    EXPECT_EQ(adjust.GetHardLvAdjustOffset(0), 0);
    adjust.Destroy();
    EXPECT_EQ(adjust.GetHardLvAdjustOffset(1), 0);
}

}  // namespace
}  // namespace game
