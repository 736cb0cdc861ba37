// Hard-level adjustment table: how the player's finishing place moves the difficulty.
#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace game {

class CfgReader;

struct HardLvAdjustEntry {
    int32_t Ranking = 0;             // finishing place, 1 = first
    int32_t HardLvAdjustOffset = 0;  // added to the hard level; negative lowers it
};

class HardLvAdjustCfg {
public:
    static constexpr std::string_view Path = "Cfgs/HardLvAdjustCfg";

    // Builds the place lookup; the first row of a place wins, later duplicates are skipped.
    void Init();
    void Destroy();
    // Offset for that place; 0 (hard level stays) when the place has no row or before Init.
    int32_t GetHardLvAdjustOffset(int32_t ranking) const;

    const std::vector<HardLvAdjustEntry>& Entries() const { return _entries; }
    void SetEntries(std::vector<HardLvAdjustEntry> entries) { _entries = std::move(entries); }

    void Read(CfgReader& reader);

private:
    std::vector<HardLvAdjustEntry> _entries;
    std::unordered_map<int32_t, int32_t> _entryDict;  // place -> offset
};

}  // namespace game
