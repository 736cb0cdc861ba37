// Plays recorded battles back with no window and no sound: each in a fresh engine started where
// its recording started (progress, seed, loop clock), fed its frames as they were taken, and
// reported as the recording run reported it. The player's own progress is never touched.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "game/battle/match/BattleReport.h"
#include "game/battle/replay/BattleReplay.h"

namespace game {

struct ReplayedBattle {
    int Battle = 0;        // the recorded battle's number
    bool Ended = false;    // the battle ended (Report is filled)
    BattleReport Report;   // as the headless program prints it
    bool Matches = false;  // ended in its last recorded frame on the recorded state hash
    std::string Mismatch;  // one line when it does not
};

// Calls `onBattle` once per battle, in order. Answers false with a one-line `error` when a
// battle could not be played at all (no private store for its progress).
bool PlayReplay(const std::vector<BattleReplay>& battles,
                const std::function<void(const ReplayedBattle&)>& onBattle, std::string& error);

}  // namespace game
