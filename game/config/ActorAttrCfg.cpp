// Level table lookups and JSON reading.
#include "game/config/ActorAttrCfg.h"

#include "game/config/CfgReader.h"

namespace game {

const ActorAttrEntry* ActorAttrCfg::GetEntry(int32_t lvId) const {
    for (const auto& entry : EntryList) {
        if (entry.LvId == lvId) {
            return &entry;
        }
    }
    return nullptr;
}

void ActorAttrCfg::DoCreate() {
    EntryList.clear();
    for (int32_t id = 1; id <= TotaleCnt; ++id) {
        ActorAttrEntry entry;
        entry.LvId = id;
        EntryList.push_back(entry);
    }
}

void ActorAttrCfg::Read(CfgReader& r) {
    r.Field("TotaleCnt", TotaleCnt);
    r.List<ActorAttrEntry>("EntryList", EntryList, [](CfgReader& r, ActorAttrEntry& e) {
        r.Field("LvId", e.LvId);
        r.Field("Exp", e.Exp);
        r.Field("ScaleFactor", e.ScaleFactor);
        r.Field("DigMoveSpeed", e.DigMoveSpeed);
        r.Field("DigTurnSpeed", e.DigTurnSpeed);
        r.Field("InHoleMoveSpeed", e.InHoleMoveSpeed);
        r.Field("InHoleTurnSpeed", e.InHoleTurnSpeed);
        r.Field("DigRadius", e.DigRadius);
        r.Field("DigHoleLifeTime", e.DigHoleLifeTime);
        r.Field("TrackRadius", e.TrackRadius);
        r.Field("TrackRadiusOffset", e.TrackRadiusOffset);
        r.Field("LeftTrackProbability", e.LeftTrackProbability);
        r.Field("RightTrackProbability", e.RightTrackProbability);
    });
}

}  // namespace game
