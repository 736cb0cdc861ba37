// Level table lookups and JSON reading.
#include "game/config/ActorAttrCfg.h"

#include "game/config/CfgReader.h"
#include "game/config/CfgRows.h"

namespace game {

// Serves the level table: rows are filled from JSON by Read or regenerated as defaults by
// DoCreate, and GetEntry then searches whatever EntryList holds.
const ActorAttrEntry* ActorAttrCfg::GetEntry(int32_t lvId) const {
    return FindLvRow(EntryList, lvId);
}

void ActorAttrCfg::DoCreate() {
    CreateLvRows(EntryList, TotaleCnt);
}

void ActorAttrCfg::Read(CfgReader& r) {
    // Lookups go by EntryList alone; this count is what DoCreate passes on as the number of rows
    // to make.
    r.Field("TotaleCnt", TotaleCnt);
    r.List<ActorAttrEntry>("EntryList", EntryList, [](CfgReader& r, ActorAttrEntry& e) {
        // GetEntry matches on this value, not on the row's position: a first row with LvId 5 is
        // found by GetEntry(5).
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
