// Level, hole and robot tables: first-match list scans, none for unknown levels, and the
// authoring operation that numbers fresh rows.
#include <gtest/gtest.h>

#include "game/config/ActorAttrCfg.h"
#include "game/config/HoleAttrCfg.h"
#include "game/config/RobotCfg.h"

namespace game {
namespace {

TEST(ListCfgs, GetEntryIsFirstMatchInListOrderAndNoneOtherwise) {
    ActorAttrCfg levels;
    EXPECT_EQ(levels.GetEntry(1), nullptr) << "an empty list holds no level";
    // Two rows carry LvId 2, with Exp 9 and Exp 99. Asking for level 2 has to give 9, so a lookup
    // that let a later row replace an earlier one would fail here.
    levels.EntryList = {{.LvId = 1, .Exp = 5}, {.LvId = 2, .Exp = 9}, {.LvId = 2, .Exp = 99}};
    ASSERT_NE(levels.GetEntry(2), nullptr);
    EXPECT_EQ(levels.GetEntry(2)->Exp, 9);
    EXPECT_EQ(levels.GetEntry(0), nullptr);
    EXPECT_EQ(levels.GetEntry(3), nullptr);
    EXPECT_EQ(levels.GetEntry(-1), nullptr);

    HoleAttrCfg holes;
    holes.EntryList = {{.LvId = 3, .FeedingExp = 7}, {.LvId = 3, .FeedingExp = 8}};
    ASSERT_NE(holes.GetEntry(3), nullptr);
    EXPECT_EQ(holes.GetEntry(3)->FeedingExp, 7);
    EXPECT_EQ(holes.GetEntry(1), nullptr);

    RobotCfg robots;
    robots.EntryList.resize(2);
    robots.EntryList[0].LvId = 10;
    robots.EntryList[1].LvId = 10;
    robots.EntryList[1].ChaseDuration = 5.0f;
    ASSERT_NE(robots.GetEntry(10), nullptr);
    // Both rows have LvId 10, so the address is compared: it shows which row was picked and that
    // GetEntry hands out a pointer into EntryList, not a copy. Such a pointer goes stale once the
    // vector reallocates.
    EXPECT_EQ(robots.GetEntry(10), &robots.EntryList[0]);
    EXPECT_EQ(robots.GetEntry(11), nullptr);
}

TEST(ListCfgs, DoCreateNumbersDefaultRows) {
    ActorAttrCfg levels;
    levels.TotaleCnt = 3;
    // The old row has level 9 and Exp 100. Afterwards there are TotaleCnt = 3 rows numbered 1 to 3
    // with Exp 1, so DoCreate replaces the list and does not append to it.
    levels.EntryList = {{.LvId = 9, .Exp = 100}};
    levels.DoCreate();
    ASSERT_EQ(levels.EntryList.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(levels.EntryList[i].LvId, i + 1);
        EXPECT_EQ(levels.EntryList[i].Exp, 1);
        EXPECT_FLOAT_EQ(levels.EntryList[i].DigRadius, 0.2f);
    }

    HoleAttrCfg holes;  // TotaleCnt defaults to 10
    holes.DoCreate();
    ASSERT_EQ(holes.EntryList.size(), 10u);
    EXPECT_EQ(holes.EntryList.back().LvId, 10);

    RobotCfg robots;  // always ten profiles
    robots.DoCreate();
    ASSERT_EQ(robots.EntryList.size(), 10u);
    EXPECT_EQ(robots.EntryList.front().LvId, 1);
    EXPECT_EQ(robots.EntryList.back().LvId, 10);
}

}  // namespace
}  // namespace game
