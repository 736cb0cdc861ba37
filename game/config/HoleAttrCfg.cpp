// Hole table lookups and JSON reading.
#include "game/config/HoleAttrCfg.h"

#include "game/config/CfgReader.h"
#include "game/config/CfgRows.h"

namespace game {

// Scans the rows on each lookup, so no index needs building after Read or DoCreate. TotaleCnt only
// sets how many rows DoCreate makes; Read does not compare it with the list.
const HoleAttrEntry* HoleAttrCfg::GetEntry(int32_t lvId) const {
    return FindLvRow(EntryList, lvId);
}

void HoleAttrCfg::DoCreate() {
    CreateLvRows(EntryList, TotaleCnt);
}

void HoleAttrCfg::Read(CfgReader& r) {
    r.Field("TotaleCnt", TotaleCnt);
    r.List<HoleAttrEntry>("EntryList", EntryList, [](CfgReader& r, HoleAttrEntry& e) {
        r.Field("LvId", e.LvId);
        r.Field("FeedingExp", e.FeedingExp);
    });
}

}  // namespace game
