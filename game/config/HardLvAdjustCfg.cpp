// Hard-level adjustment lookup and JSON reading.
#include "game/config/HardLvAdjustCfg.h"

#include "game/config/CfgReader.h"

namespace game {

// Turns the row list into a hash map from place to offset; Init must run again after Read or
// SetEntries for new rows to count. Since try_emplace does not overwrite, rows (1, 2) and (1, 5)
// leave offset 2 for place 1.
void HardLvAdjustCfg::Init() {
    _entryDict.clear();
    for (const auto& entry : _entries) {
        _entryDict.try_emplace(entry.Ranking, entry.HardLvAdjustOffset);
    }
}

void HardLvAdjustCfg::Destroy() {
    _entryDict = {};
}

int32_t HardLvAdjustCfg::GetHardLvAdjustOffset(int32_t ranking) const {
    auto it = _entryDict.find(ranking);
    return it == _entryDict.end() ? 0 : it->second;
}

void HardLvAdjustCfg::Read(CfgReader& r) {
    r.List<HardLvAdjustEntry>("_entries", _entries, [](CfgReader& r, HardLvAdjustEntry& e) {
        r.Field("Ranking", e.Ranking);
        r.Field("HardLvAdjustOffset", e.HardLvAdjustOffset);
    });
}

}  // namespace game
