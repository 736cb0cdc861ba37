// Ranking row: score clamping and the ranking order.
#include "game/battle/match/PlayerRankingInfo.h"

#include <utility>

namespace game {

PlayerRankingInfo::PlayerRankingInfo(int id, std::string name, int score, bool isMaster)
    : Id(id), Name(std::move(name)), IsMaster(isMaster), _score(score < 0 ? 0 : score) {}

void PlayerRankingInfo::ChangeScore(int newScore) {
    _score = newScore < 0 ? 0 : newScore;
}

int PlayerRankingInfo::Sort(const PlayerRankingInfo& a, const PlayerRankingInfo& b) {
    if (a._score != b._score) {
        return a._score > b._score ? -1 : 1;
    }
    if (a.IsMaster != b.IsMaster) {
        return a.IsMaster ? -1 : 1;  // on equal scores the player's own digger ranks higher
    }
    return 0;
}

}  // namespace game
