// Level table: how a digger grows, one row per level (size, speeds, carve and track shape).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace game {

class CfgReader;

struct ActorAttrEntry {
    int32_t LvId = 1;
    // A digger's level is the first level whose row is missing or whose Exp exceeds its
    // experience, so Exp of level N is where level N+1 begins.
    int32_t Exp = 1;
    float ScaleFactor = 1.0f;
    float DigMoveSpeed = 1.0f;     // units per second on the surface
    float DigTurnSpeed = 1.0f;     // degrees per physics step
    float InHoleMoveSpeed = 1.0f;  // units per second inside a hole
    float InHoleTurnSpeed = 1.0f;  // degrees per physics step
    float DigRadius = 0.2f;
    float DigHoleLifeTime = 10.0f;  // seconds; also the life of the digger's track marks
    float TrackRadius = 0.2f;
    float TrackRadiusOffset = 0.0f;
    int32_t LeftTrackProbability = 0;   // percent
    int32_t RightTrackProbability = 0;  // percent
};

class ActorAttrCfg {
public:
    static constexpr std::string_view Path = "Cfgs/ActorAttrCfg";

    int32_t TotaleCnt = 10;
    std::vector<ActorAttrEntry> EntryList{};

    // First row in list order with that level; null when none matches.
    const ActorAttrEntry* GetEntry(int32_t lvId) const;
    // Authoring only: replaces the rows by TotaleCnt default rows numbered from 1.
    void DoCreate();

    void Read(CfgReader& reader);
};

}  // namespace game
