// Live ranking: rows, re-sorting and the master's place.
#include "game/battle/match/BattleRankingSys.h"

#include <algorithm>

namespace game {

BattleRankingSys::~BattleRankingSys() {
    Unsubscribe();
}

void BattleRankingSys::BeginRank(const std::vector<RankEntrant>& diggers) {
    for (const auto& d : diggers) {
        _rows.push_back(std::make_unique<PlayerRankingInfo>(d.PId, d.Name, d.CurExp, !d.IsRobot));
    }
    for (const auto& d : diggers) {
        if (d.ExpChangedEvent == nullptr) {
            continue;
        }
        d.ExpChangedEvent->Add(
            this, [this](int id, int score, int offset) { OnPlayerExpChanged(id, score, offset); },
            _owner);
        _subscribed.push_back({d.ExpChangedEvent, d.EventOwner});
    }
    BeginRankingEvent.Raise(_rows);
}

void BattleRankingSys::Unsubscribe() {
    for (const auto& s : _subscribed) {
        // A digger swept away before the ranking took its event with it.
        if (s.EventOwner.IsNull() || engine::ResolveComponent(s.EventOwner) != nullptr) {
            s.Event->Remove(this);
        }
    }
    _subscribed.clear();
}

void BattleRankingSys::EndRank() {
    Unsubscribe();
    DestroyPlayerRankingInfos();
    EndRankingEvent.Raise();
}

void BattleRankingSys::OnPlayerExpChanged(int id, int score, int /*offset*/) {
    for (auto& row : _rows) {
        if (row->Id == id) {
            row->ChangeScore(score);
            break;
        }
    }
    // Stable: robots with equal scores keep their relative order, so the corner view does not
    // flicker between equal rows.
    std::stable_sort(_rows.begin(), _rows.end(), [](const auto& a, const auto& b) {
        return PlayerRankingInfo::Sort(*a, *b) < 0;
    });
    RankingChangedEvent.Raise(_rows);
}

int BattleRankingSys::GetMasterRanking() const {
    int place = 0;
    for (std::size_t i = 0; i < _rows.size(); ++i) {
        if (_rows[i]->IsMaster) {
            place = static_cast<int>(i) + 1;
        }
    }
    return place;
}

void BattleRankingSys::DestroyPlayerRankingInfos() {
    for (auto it = _rows.rbegin(); it != _rows.rend(); ++it) {
        if (*it) {
            (*it)->Destroy();
            it->reset();
        }
    }
    _rows.clear();
}

void BattleRankingSys::Destroy() {
    Unsubscribe();
    DestroyPlayerRankingInfos();
}

}  // namespace game
