// One row of the live battle ranking: a digger's id, display name and score (experience shown
// never below 0), and the order rows are ranked in.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace game {

class PlayerRankingInfo {
public:
    PlayerRankingInfo(int id, std::string name, int score, bool isMaster);

    int Id;
    std::string Name;
    bool IsMaster;

    int Score() const { return _score; }
    // Stores the new score; experience of -1 (a digger that hit the bottom) shows as 0.
    void ChangeScore(int newScore);
    void Destroy() {}

    // Ranking order as a comparison: negative when `a` ranks above `b`, positive when below,
    // 0 when the order between them is undefined (two robots with equal scores).
    static int Sort(const PlayerRankingInfo& a, const PlayerRankingInfo& b);

private:
    int _score = 0;
};

// The live list passed by the ranking's events. Rows are owned by the ranking; views key their
// row widgets by the row object's address, so rows never move while they live.
using PlayerRankingList = std::vector<std::unique_ptr<PlayerRankingInfo>>;

}  // namespace game
