// Battle summary for the headless report and the state hash.
#include "game/battle/match/BattleSummary.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "game/battle/match/BattleLogic.h"
#include "game/battle/world/DTerrain.h"
#include "game/battle/world/DigPlayer.h"
#include "game/battle/world/MapRoot.h"
#include "game/progress/GameSys.h"

namespace game {

// Reduces a battle to report figures and one hash, reading the battle and writing only the report.
// FinishBattleReport calls SummarizeBattle, which copies the ranking and counters and then asks
// BattleStateHash for the hash, which in turn walks the rows built here. The ranking has to be
// filled before the digger rows, because those look up their place, score and level in it.
std::vector<std::vector<int>> HoleGrid(const MapRoot& map) {
    std::vector<std::vector<int>> rows;
    for (int z = 0; z < map.ZCnt; ++z) {
        std::vector<int> row;
        for (int x = 0; x < map.XCnt; ++x) {
            row.push_back(map.HoleFlag(z, x));
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// The hash depends on the order of the calls, so reordering the fields or the diggers changes it
// for the same battle. The grid's dimensions are not fed in, only its cells. Without a map the
// hash covers the diggers alone.
std::string BattleStateHash(const BattleLogic& battle) {
    StateHasher hasher;
    for (const DigPlayer* digger : battle.AllPlayers()) {
        const glm::vec3 p = digger->GetTransform().Position();
        hasher.AddInt(digger->PId);
        hasher.AddFloat(p.x);
        hasher.AddFloat(p.y);
        hasher.AddFloat(p.z);
        hasher.AddInt(digger->CurExp());
        hasher.AddInt(digger->CurLvId);
    }
    if (MapRoot* map = MapRoot::Instance()) {
        for (const auto& row : HoleGrid(*map)) {
            for (int cell : row) {
                hasher.AddInt(cell);
            }
        }
    }
    return hasher.Hex();
}

void SummarizeBattle(const BattleLogic& battle, BattleReport& report) {
    report.Robots = static_cast<int>(battle.RobotList.size());
    report.MasterPlace = battle.BattleRankingSys().GetMasterRanking();
    report.Ranking.clear();
    for (const auto& row : battle.BattleRankingSys().PlayerRankingInfos()) {
        int level = 1;
        // A ranking row carries no level, so it is looked up by PId among the diggers; a row that
        // matches none reports level 1.
        for (const DigPlayer* digger : battle.AllPlayers()) {
            if (digger->PId == row->Id) {
                level = digger->CurLvId;
                break;
            }
        }
        report.Ranking.push_back({row->Id, row->Name, row->Score(), level});
    }
    const BattleStats& stats = battle.Stats();
    report.Falls = stats.Falls;
    report.BottomHits = stats.BottomHits;
    report.TreesFallen = stats.TreesFallen;
    report.PhysicsSteps = stats.PhysicsSteps;
    // These two are summed over the layers below, so they start from 0 even when the caller reuses
    // a report.
    report.Carves = 0;
    report.BlockRebuilds = 0;
    if (const MapRoot* map = MapRoot::Instance()) {
        for (const DTerrain* layer : {map->TopLayer.Get(), map->MidLayer.Get()}) {
            if (layer != nullptr) {
                report.Carves += layer->CarveCount();
                report.BlockRebuilds += layer->BlockRebuildCount();
            }
        }
    }
    report.Frames = stats.Frames;
    report.Diggers.clear();
    for (const DiggerTally& tally : stats.Diggers) {
        BattleReportDigger row;
        row.PId = tally.PId;
        row.Robot = tally.IsRobot;
        row.Profile = tally.Profile;
        row.BottomHits = tally.BottomHits;
        row.FallsCaused = tally.FallsCaused;
        // The ranking is best first, so index 0 becomes place 1. A digger that is not in the
        // ranking keeps place 0, score 0 and level 1.
        for (std::size_t place = 0; place < report.Ranking.size(); ++place) {
            if (report.Ranking[place].PId == tally.PId) {
                row.Place = static_cast<int>(place) + 1;
                row.Exp = report.Ranking[place].Exp;
                row.Level = report.Ranking[place].Level;
                break;
            }
        }
        report.Diggers.push_back(row);
    }
    report.StateHash = BattleStateHash(battle);
}

void FinishBattleReport(const BattleLogic& battle, double simStart,
                        std::chrono::steady_clock::time_point wallStart, BattleReport& report) {
    SummarizeBattle(battle, report);
    // Without a GameSys the caller's HardLevelAfter stays as it was.
    if (const GameSys* gameSys = GameSys::Instance()) {
        report.HardLevelAfter = gameSys->CurHardLvId();
    }
    // Rounds to milliseconds: 12.34567 s becomes 12345.67, then 12346, then 12.346.
    report.SimSeconds =
        std::round((engine::Engine::Get().GetTime().Time - simStart) * 1000.0) / 1000.0;
    report.WallMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallStart)
            .count();
}

}  // namespace game
