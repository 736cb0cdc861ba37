// The live battle ranking: one row per digger scored by its experience, re-sorted on every
// experience change, and the master's place that moves the difficulty.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "game/battle/match/PlayerRankingInfo.h"

namespace game {

// What the ranking needs of one digger: who it is and where its experience changes are raised
// (id, new experience, difference).
struct RankEntrant {
    int PId = 0;
    std::string Name;
    int CurExp = 0;
    bool IsRobot = true;
    engine::Event<int, int, int>* ExpChangedEvent = nullptr;
    // The component that owns `ExpChangedEvent`: once it is gone the event is not touched.
    // Null for an event that outlives the ranking.
    engine::ComponentId EventOwner;
};

class BattleRankingSys {
public:
    // `owner`: the component the ranking lives for. Experience events arriving after it is
    // gone are skipped instead of reaching a freed ranking.
    explicit BattleRankingSys(engine::ComponentId owner = {}) : _owner(owner) {}
    ~BattleRankingSys();
    BattleRankingSys(const BattleRankingSys&) = delete;
    BattleRankingSys& operator=(const BattleRankingSys&) = delete;

    // The master first, then the robots in spawn order. The list starts unsorted.
    void BeginRank(const std::vector<RankEntrant>& diggers);
    // Unsubscribes from every digger, empties the rows, raises EndRankingEvent.
    void EndRank();
    // 1-based place of the master's row; 0 when there is no master row (the ranking never
    // started), so a missing row cannot count as a win.
    int GetMasterRanking() const;
    void DestroyPlayerRankingInfos();
    void Destroy();
    void OnPlayerExpChanged(int id, int score, int offset);

    const PlayerRankingList& PlayerRankingInfos() const { return _rows; }

    // Listeners read the live list during the call and must not keep it: EndRank empties it.
    engine::Event<const PlayerRankingList&> BeginRankingEvent;
    engine::Event<> EndRankingEvent;
    engine::Event<const PlayerRankingList&> RankingChangedEvent;

private:
    void Unsubscribe();

    engine::ComponentId _owner;
    PlayerRankingList _rows;
    struct Subscription {
        engine::Event<int, int, int>* Event;
        engine::ComponentId EventOwner;
    };
    std::vector<Subscription> _subscribed;
};

}  // namespace game
