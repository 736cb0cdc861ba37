// Ranking rows: scores never below 0 and the ranking order with its tie rule.
#include "game/battle/match/PlayerRankingInfo.h"

#include <gtest/gtest.h>

namespace game {
namespace {

// Builds ranking rows directly, with no battle around them, and checks the score they show and how
// two of them compare. ChangeScore replaces the score instead of adding to it: 12 followed by -1
// shows 0, not 11.
TEST(PlayerRankingInfo, NegativeScoresShowAsZero) {
    PlayerRankingInfo row(3, "a", -1, false);
    EXPECT_EQ(row.Score(), 0);
    row.ChangeScore(12);
    EXPECT_EQ(row.Score(), 12);
    row.ChangeScore(-1);
    EXPECT_EQ(row.Score(), 0);
}

TEST(PlayerRankingInfo, OrderIsScoreThenMaster) {
    const PlayerRankingInfo master(1000, "me", 30, true);
    const PlayerRankingInfo robot30(0, "r", 30, false);
    const PlayerRankingInfo robot50(1, "r", 50, false);
    const PlayerRankingInfo other30(2, "r", 30, false);
    EXPECT_LT(PlayerRankingInfo::Sort(master, robot30), 0);
    EXPECT_GT(PlayerRankingInfo::Sort(robot30, master), 0);
    EXPECT_LT(PlayerRankingInfo::Sort(robot50, master), 0);
    // Different ids do not break a tie between two robots.
    EXPECT_EQ(PlayerRankingInfo::Sort(robot30, other30), 0);
}

}  // namespace
}  // namespace game
