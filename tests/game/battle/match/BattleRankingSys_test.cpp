// Live ranking: start order, re-sorting with the tie rule, the master's place and the end.
#include "game/battle/match/BattleRankingSys.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Engine.h"
#include "engine/scene/GameObject.h"

namespace game {
namespace {

struct Digger {
    Digger(int pid, bool isRobot, int exp = 0) : PId(pid), IsRobot(isRobot), Exp(exp) {}
    int PId;
    bool IsRobot;
    int Exp;
    engine::Event<int, int, int> ExpChangedEvent;
    void SetExp(int exp) {
        const int old = Exp;
        Exp = exp;
        ExpChangedEvent.Raise(PId, exp, exp - old);
    }
};

std::vector<RankEntrant> Entrants(std::vector<Digger*> diggers) {
    std::vector<RankEntrant> out;
    for (auto* d : diggers) {
        out.push_back(
            {d->PId, "n" + std::to_string(d->PId), d->Exp, d->IsRobot, &d->ExpChangedEvent, {}});
    }
    return out;
}

std::vector<int> Order(const BattleRankingSys& sys) {
    std::vector<int> ids;
    for (const auto& row : sys.PlayerRankingInfos()) {
        ids.push_back(row->Id);
    }
    return ids;
}

TEST(BattleRankingSys, StartsUnsortedThenSortsOnTheFirstChange) {
    Digger master{1000, false}, a{0, true, 40}, b{1, true};
    BattleRankingSys sys;
    int begins = 0;
    sys.BeginRankingEvent.Add(&begins, [&](const PlayerRankingList& rows) {
        ++begins;
        EXPECT_EQ(rows.size(), 3u);
    });
    sys.BeginRank(Entrants({&master, &a, &b}));
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(Order(sys), (std::vector<int>{1000, 0, 1}));  // master first although behind
    EXPECT_EQ(sys.GetMasterRanking(), 1);

    int changes = 0;
    sys.RankingChangedEvent.Add(&changes, [&](const PlayerRankingList&) { ++changes; });
    b.SetExp(10);
    EXPECT_EQ(Order(sys), (std::vector<int>{0, 1, 1000}));
    EXPECT_EQ(sys.GetMasterRanking(), 3);
    master.SetExp(10);  // equal with robot 1: the master ranks above it
    EXPECT_EQ(Order(sys), (std::vector<int>{0, 1000, 1}));
    EXPECT_EQ(sys.GetMasterRanking(), 2);
    EXPECT_EQ(changes, 2);
}

TEST(BattleRankingSys, BottomHitShowsZeroAndSortsWithTheZeros) {
    Digger master{1000, false}, a{0, true}, b{1, true};
    BattleRankingSys sys;
    sys.BeginRank(Entrants({&master, &a, &b}));
    a.SetExp(50);
    master.SetExp(30);
    b.SetExp(30);
    EXPECT_EQ(Order(sys), (std::vector<int>{0, 1000, 1}));
    a.SetExp(-1);  // the robot reached the bottom of a hole
    EXPECT_EQ(sys.PlayerRankingInfos().back()->Id, 0);
    EXPECT_EQ(sys.PlayerRankingInfos().back()->Score(), 0);
    EXPECT_EQ(sys.GetMasterRanking(), 1);
}

TEST(BattleRankingSys, UnknownIdReSortsTheUnchangedList) {
    Digger master{1000, false}, a{0, true};
    BattleRankingSys sys;
    sys.BeginRank(Entrants({&master, &a}));
    int changes = 0;
    sys.RankingChangedEvent.Add(&changes, [&](const PlayerRankingList&) { ++changes; });
    sys.OnPlayerExpChanged(77, 500, 500);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(sys.PlayerRankingInfos()[0]->Score(), 0);
    EXPECT_EQ(sys.PlayerRankingInfos()[1]->Score(), 0);
}

TEST(BattleRankingSys, EndRankEmptiesAndStopsListening) {
    Digger master{1000, false}, a{0, true};
    BattleRankingSys sys;
    sys.BeginRank(Entrants({&master, &a}));
    int ends = 0;
    std::size_t rowsAtEnd = 99;
    sys.EndRankingEvent.Add(&ends, [&] {
        ++ends;
        rowsAtEnd = sys.PlayerRankingInfos().size();
    });
    int changes = 0;
    sys.RankingChangedEvent.Add(&changes, [&](const PlayerRankingList&) { ++changes; });
    sys.EndRank();
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(rowsAtEnd, 0u);  // the rows are gone before the end is announced
    a.SetExp(20);
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(a.ExpChangedEvent.Empty());
    EXPECT_TRUE(sys.PlayerRankingInfos().empty());
}

TEST(BattleRankingSys, NoMasterRowAnswersPlaceZero) {
    Digger a{0, true}, b{1, true};  // outlive the ranking that listens to them
    BattleRankingSys sys;
    EXPECT_EQ(sys.GetMasterRanking(), 0);
    sys.BeginRank(Entrants({&a, &b}));
    EXPECT_EQ(sys.GetMasterRanking(), 0);
}

TEST(BattleRankingSys, DestroyedRankingIsNotReachedByLateChanges) {
    Digger master{1000, false};
    {
        BattleRankingSys sys;
        sys.BeginRank(Entrants({&master}));
    }
    EXPECT_TRUE(master.ExpChangedEvent.Empty());
    master.SetExp(5);  // would touch a freed ranking if it were still subscribed
}

// A digger as the battle has it: a component whose event dies with its object.
struct DiggerComponent : engine::Component {
    engine::Event<int, int, int> ExpChangedEvent;
};

TEST(BattleRankingSys, RankingOutlivingItsDiggersLeavesTheirEventsAlone) {
    engine::Engine eng;
    auto* go = engine::GameObject::Create("digger");
    auto* digger = go->AddComponent<DiggerComponent>();
    BattleRankingSys sys;
    sys.BeginRank({{1000, "m", 0, false, &digger->ExpChangedEvent, digger->Id()}});
    engine::Destroy(go);
    eng.Step();     // the digger and its event are freed while the ranking still lists them
    sys.EndRank();  // must not reach into the freed event to unsubscribe
    EXPECT_TRUE(sys.PlayerRankingInfos().empty());
}

}  // namespace
}  // namespace game
