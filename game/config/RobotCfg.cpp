// Robot table lookups and JSON reading.
#include "game/config/RobotCfg.h"

#include "game/config/CfgReader.h"
#include "game/config/CfgRows.h"

namespace game {

// Fills EntryList from JSON and answers profile lookups straight from that list, so no separate
// index needs building after Read. Read and DoCreate both change the list, so do not keep a
// pointer from GetEntry across either of them.
const RobotCfgEntry* RobotCfg::GetEntry(int32_t lvId) const {
    return FindLvRow(EntryList, lvId);
}

void RobotCfg::DoCreate() {
    CreateLvRows(EntryList, CreatedRowCount);
}

void RobotCfg::Read(CfgReader& r) {
    r.List<RobotCfgEntry>("EntryList", EntryList, [](CfgReader& r, RobotCfgEntry& e) {
        r.Field("LvId", e.LvId);
        r.Field("ChaseFrequency", e.ChaseFrequency);
        r.Field("ChaseViewDistance", e.ChaseViewDistance);
        r.Field("ChaseTargetRadius", e.ChaseTargetRadius);
        r.Field("ChaseTargetRangCnt", e.ChaseTargetRangCnt);
        // A list inside a row needs its own callback. Its r shadows the outer one, so Key and V1
        // are read through the reader handed over for that item.
        r.List<CfgKVItem>("ChaseLvExtProbDic", e.ChaseLvExtProbDic,
                          [](CfgReader& r, CfgKVItem& item) {
                              r.Field("Key", item.Key);
                              r.Field("V1", item.V1);
                          });
        r.Field("ChaseDuration", e.ChaseDuration);
        r.Field("CheatBeginDelay", e.CheatBeginDelay);
        r.Field("CheatMinInterval", e.CheatMinInterval);
        r.Field("CheatMaxInterval", e.CheatMaxInterval);
        r.Field("CheatExpMinCnt", e.CheatExpMinCnt);
        r.Field("CheatExpMaxCnt", e.CheatExpMaxCnt);
    });
}

}  // namespace game
