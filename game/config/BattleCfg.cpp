// Battle table lookups, hard-level bounds and JSON reading.
#include "game/config/BattleCfg.h"

#include <algorithm>
#include <string>

#include "game/config/CfgReader.h"

namespace game {

// Holds the battle rows keyed by hard level and answers lookups by scanning them in list order.
// Read fills the rows and fails on a repeated level; Init then derives the lowest and highest
// level from them, so it has to run again whenever the rows change.
const BattleCfgEntry* BattleCfg::GetEntry(int32_t hardLvId) const {
    for (const auto& entry : EntryList) {
        if (entry.HardLvId == hardLvId) {
            return &entry;
        }
    }
    return nullptr;
}

// The scan doesn't stop at a match, so the last matching row would win where GetEntry takes the
// first; they agree because Read fails on duplicates. An unknown level gives 0.
int32_t BattleCfg::GetRobotCnt(int32_t hardLvId) const {
    int32_t count = 0;
    for (const auto& entry : EntryList) {
        if (entry.HardLvId == hardLvId) {
            count = static_cast<int32_t>(entry.RobotCfgIdList.size());
        }
    }
    return count;
}

void BattleCfg::Init() {
    // Inverted start values let the first row set both bounds: levels 3, 1, 7 end as 1 and 7. With
    // no rows the bounds stay inverted.
    _minHardLvId = std::numeric_limits<int32_t>::max();
    _maxHardLvId = std::numeric_limits<int32_t>::min();
    for (const auto& entry : EntryList) {
        _maxHardLvId = std::max(_maxHardLvId, entry.HardLvId);
        _minHardLvId = std::min(_minHardLvId, entry.HardLvId);
    }
}

void BattleCfg::Destroy() {
    _minHardLvId = 0;
    _maxHardLvId = 0;
}

int32_t BattleCfg::MaxRobotCnt() const {
    size_t most = 0;
    for (const auto& entry : EntryList) {
        most = std::max(most, entry.RobotCfgIdList.size());
    }
    return static_cast<int32_t>(most);
}

void BattleCfg::Read(CfgReader& r) {
    r.List<BattleCfgEntry>("EntryList", EntryList, [](CfgReader& r, BattleCfgEntry& e) {
        r.Field("HardLvId", e.HardLvId);
        r.Field("RobotCfgIdList", e.RobotCfgIdList);
    });
    // Two rows of one hard level would split a battle: the loading roster counts the robots
    // of one row while the battle spawns those of the other.
    for (size_t i = 0; i < EntryList.size() && !r.Failed(); ++i) {
        // Comparing only with earlier rows tests each pair once: levels 1, 2, 1 fail at i = 2, j =
        // 0.
        for (size_t j = 0; j < i; ++j) {
            if (EntryList[j].HardLvId == EntryList[i].HardLvId) {
                r.Fail("field EntryList[" + std::to_string(i) +
                       "].HardLvId: duplicate hard level " + std::to_string(EntryList[i].HardLvId) +
                       " (also EntryList[" + std::to_string(j) + "])");
                break;
            }
        }
    }
}

}  // namespace game
