// Robot names: the cyclic shuffle and its draw order, draws that carry on from the last
// order, and draws asking for more names than the list holds.
#include "game/battle/robots/RobotNameSys.h"

#include <gtest/gtest.h>

#include <set>

#include "tests/game/config/CfgTestAssets.h"

namespace game {
namespace {

// Records every draw and answers from a script (or the lowest value when it runs out).
struct ScriptedDraw {
    std::vector<int32_t> Answers{};
    // Grows across shuffles and is not cleared, so a count read later includes the draws of
    // earlier calls on the same object.
    std::vector<std::pair<int32_t, int32_t>> Calls{};
    size_t Next = 0;
    // The returned function holds a pointer to this object, so the ScriptedDraw must outlive
    // whatever keeps the function.
    RobotNameSys::RangeInt Fn() {
        return [this](int32_t a, int32_t b) {
            Calls.emplace_back(a, b);
            return Next < Answers.size() ? Answers[Next++] : a;
        };
    }
};

TEST(RobotNameSys, ShuffleDrawsFromBelowEachIndexAndMovesEveryElement) {
    ScriptedDraw draw{.Answers = {1, 0, 0}};
    std::vector<int> items = {10, 11, 12, 13};
    // The upper bound of a draw is exclusive, so index i cannot draw itself. The list goes 10 13
    // 12 11, then 12 13 10 11, then 13 12 10 11.
    RobotNameSys::ShuffleArray(items, draw.Fn());
    const std::vector<std::pair<int32_t, int32_t>> calls = {{0, 3}, {0, 2}, {0, 1}};
    EXPECT_EQ(draw.Calls, calls);
    // i=3 swaps with 1, i=2 with 0, i=1 with 0 (the only choice).
    EXPECT_EQ(items, (std::vector<int>{13, 12, 10, 11}));
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_NE(items[i], static_cast<int>(10 + i)) << "no element stays in place";
    }

    std::vector<int> one = {5};
    std::vector<int> none;
    RobotNameSys::ShuffleArray(one, draw.Fn());
    RobotNameSys::ShuffleArray(none, draw.Fn());
    // Still the three draws of the four-element shuffle above, because the record carries over.
    EXPECT_EQ(draw.Calls.size(), 3u) << "lists of 0 or 1 element draw nothing";
}

TEST(RobotNameSys, TwoNamesAlternateAndDrawsContinueFromTheLastOrder) {
    ScriptedDraw draw;
    // With two names the one possible draw is index 0, so each shuffle swaps the pair and the
    // outcome does not depend on the script.
    RobotNameSys names({"Ada", "Bo"}, draw.Fn());
    EXPECT_TRUE(names.CurBattleNames().empty()) << "nothing drawn yet";
    EXPECT_EQ(names.CreateNamesForBattle(1), std::vector<std::string>{"Bo"});
    EXPECT_EQ(names.CreateNamesForBattle(1), std::vector<std::string>{"Ada"});
    // GetNames shuffles the shared list too: three swaps from Ada, Bo end at Bo, Ada, while
    // CurBattleNames keeps the result of the last CreateNamesForBattle.
    EXPECT_EQ(names.GetNames(1), std::vector<std::string>{"Bo"});
    EXPECT_EQ(names.CurBattleNames(), std::vector<std::string>{"Ada"})
        << "GetNames does not keep its draw";
    EXPECT_EQ(names.AllNames(), (std::vector<std::string>{"Bo", "Ada"}));
}

TEST(RobotNameSys, MoreRobotsThanNamesUsesEveryNameOnceThenEmpty) {
    ScriptedDraw draw;
    RobotNameSys names({"a", "b", "c"}, draw.Fn());
    auto drawn = names.CreateNamesForBattle(5);
    // Stops the test on a short result, since the iterator range and the indexes below need five
    // entries.
    ASSERT_EQ(drawn.size(), 5u);
    // Compared as a set, so the order of the three names is left open and a repeated name would
    // fail.
    EXPECT_EQ(std::set<std::string>(drawn.begin(), drawn.begin() + 3),
              (std::set<std::string>{"a", "b", "c"}));
    EXPECT_EQ(drawn[3], "");
    EXPECT_EQ(drawn[4], "");

    EXPECT_TRUE(names.CreateNamesForBattle(0).empty());
    EXPECT_TRUE(names.CreateNamesForBattle(-3).empty());

    // With no names at all the result still has the requested length, filled with empty strings.
    RobotNameSys empty({}, draw.Fn());
    EXPECT_EQ(empty.CreateNamesForBattle(2), (std::vector<std::string>{"", ""}));
}

TEST(RobotNameSys, LoadsTheAuthoredListAndSurvivesAMissingOne) {
    cfgtest::TempAssets assets(false);
    // Mixes CRLF, a blank line, a bare LF and a trailing CR: the names must come out without
    // line-end characters and the blank line must give no name.
    assets.Write("Cfgs/NickNames.txt", "One\r\n\r\nTwo\nThree\r");
    ScriptedDraw draw;
    RobotNameSys names(draw.Fn());
    EXPECT_EQ(names.AllNames(), (std::vector<std::string>{"One", "Two", "Three"}));
    names.Destroy();
    EXPECT_TRUE(names.AllNames().empty());
    // After Destroy a draw still answers, padded with an empty name as for an empty list.
    EXPECT_EQ(names.GetNames(1), std::vector<std::string>{""});

    assets.Remove("Cfgs/NickNames.txt");
    RobotNameSys missing(draw.Fn());
    EXPECT_TRUE(missing.AllNames().empty());
}

}  // namespace
}  // namespace game
