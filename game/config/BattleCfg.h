// Battle table: the robot roster of each hard level, and the hard-level bounds it implies.
#pragma once

#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

namespace game {

class CfgReader;

struct BattleCfgEntry {
    int32_t HardLvId = 0;
    // One robot profile id per robot, in spawn order; its length is the robot count.
    std::vector<int32_t> RobotCfgIdList{};
};

class BattleCfg {
public:
    static constexpr std::string_view Path = "Cfgs/BattleCfg";

    std::vector<BattleCfgEntry> EntryList{};

    // First row with that hard level; null when none matches. Needs no Init.
    const BattleCfgEntry* GetEntry(int32_t hardLvId) const;
    // Robots of that hard level; the last matching row counts, 0 when none. Needs no Init.
    int32_t GetRobotCnt(int32_t hardLvId) const;

    // Computes the bounds. An empty table leaves min = INT32_MAX and max = INT32_MIN, so
    // callers must treat min > max as "no bounds".
    void Init();
    void Destroy();
    int32_t MinHardLvId() const { return _minHardLvId; }
    int32_t MaxHardLvId() const { return _maxHardLvId; }
    // The largest roster of the table (how many nicknames a battle may need).
    int32_t MaxRobotCnt() const;

    void Read(CfgReader& reader);

private:
    int32_t _minHardLvId = 0;
    int32_t _maxHardLvId = 0;
};

}  // namespace game
