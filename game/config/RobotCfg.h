// Robot table: behaviour profiles a robot copies when it is spawned, keyed by profile id.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace game {

class CfgReader;

struct CfgKVItem {
    int32_t Key = 0;
    int32_t V1 = 0;
};

struct RobotCfgEntry {
    int32_t LvId = 1;             // profile id (a robot grade, not a digger level)
    float ChaseFrequency = 0.2f;  // seconds between two chase decisions
    float ChaseViewDistance = 1.0f;
    float ChaseTargetRadius = 1.0f;
    int32_t ChaseTargetRangCnt = 2;
    // Chase percent by the robot's current level (Key = level, V1 = percent).
    std::vector<CfgKVItem> ChaseLvExtProbDic{};
    float ChaseDuration = 1.0f;
    float CheatBeginDelay = 10.0f;  // seconds after spawning before free experience
    float CheatMinInterval = 1.0f;
    float CheatMaxInterval = 3.0f;
    int32_t CheatExpMinCnt = 1;
    int32_t CheatExpMaxCnt = 5;  // inclusive
};

class RobotCfg {
public:
    static constexpr std::string_view Path = "Cfgs/RobotCfg";
    static constexpr int32_t CreatedRowCount = 10;

    std::vector<RobotCfgEntry> EntryList{};

    // First row in list order with that profile id; null when none matches.
    const RobotCfgEntry* GetEntry(int32_t lvId) const;
    // Authoring only: replaces the rows by ten default profiles numbered 1 to 10.
    void DoCreate();

    void Read(CfgReader& reader);
};

}  // namespace game
