// Hole table lookups and JSON reading.
#include "game/config/HoleAttrCfg.h"

#include "game/config/CfgReader.h"

namespace game {

const HoleAttrEntry* HoleAttrCfg::GetEntry(int32_t lvId) const {
    for (const auto& entry : EntryList) {
        if (entry.LvId == lvId) {
            return &entry;
        }
    }
    return nullptr;
}

void HoleAttrCfg::DoCreate() {
    EntryList.clear();
    for (int32_t id = 1; id <= TotaleCnt; ++id) {
        HoleAttrEntry entry;
        entry.LvId = id;
        EntryList.push_back(entry);
    }
}

void HoleAttrCfg::Read(CfgReader& r) {
    r.Field("TotaleCnt", TotaleCnt);
    r.List<HoleAttrEntry>("EntryList", EntryList, [](CfgReader& r, HoleAttrEntry& e) {
        r.Field("LvId", e.LvId);
        r.Field("FeedingExp", e.FeedingExp);
    });
}

}  // namespace game
