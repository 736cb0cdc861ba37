// Reading a finished battle for the headless report: the final ranking with levels, the
// counters, the state hash, and the terrain dump.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "game/battle/match/BattleReport.h"

namespace game {

class BattleLogic;
class MapRoot;

// Fills the ranking, robot count, place, counters and state hash from a battle that has just
// ended (its ranking still complete). Timing and numbering fields are the caller's.
void SummarizeBattle(const BattleLogic& battle, BattleReport& report);

// SummarizeBattle, then what the run measured: the hard level progress moved to, the game time
// since `simStart` (whole milliseconds: the clock is a sum of frame times and carries float
// noise) and the wall time since `wallStart`. Numbering fields stay the caller's.
void FinishBattleReport(const BattleLogic& battle, double simStart,
                        std::chrono::steady_clock::time_point wallStart, BattleReport& report);

// Every digger's position, experience and level, in battle order, then the hole grid row by
// row: equal battles give equal hashes.
std::string BattleStateHash(const BattleLogic& battle);

// The map's hole grid as robots read it: one row per z, 1 for an intact block, 0 for a block
// carved and waiting to refill.
std::vector<std::vector<int>> HoleGrid(const MapRoot& map);

}  // namespace game
