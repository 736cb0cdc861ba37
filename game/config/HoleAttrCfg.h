// Hole table: experience a hole's owner gains for each level of digger that falls in.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace game {

class CfgReader;

struct HoleAttrEntry {
    int32_t LvId = 1;        // level of the digger that falls
    int32_t FeedingExp = 1;  // experience paid to the hole's owner
};

class HoleAttrCfg {
public:
    static constexpr std::string_view Path = "Cfgs/HoleAttrCfg";

    int32_t TotaleCnt = 10;
    std::vector<HoleAttrEntry> EntryList;

    // First row in list order with that level; null when none matches.
    const HoleAttrEntry* GetEntry(int32_t lvId) const;
    // Authoring only: replaces the rows by TotaleCnt default rows numbered from 1.
    void DoCreate();

    void Read(CfgReader& reader);
};

}  // namespace game
