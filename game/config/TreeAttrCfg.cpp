// Tree table lookup and JSON reading.
#include "game/config/TreeAttrCfg.h"

#include "game/config/CfgReader.h"

namespace game {

// Copies each level's Exp from the rows into a hash map that GetExp searches. The map does not
// follow _entries, so Init must run again after Read or SetEntries for new rows to count.
void TreeAttrCfg::Init() {
    _entryDict.clear();
    for (const auto& entry : _entries) {
        _entryDict.try_emplace(entry.LvId, entry.Exp);
    }
}

void TreeAttrCfg::Destroy() {
    _entryDict = {};
}

int32_t TreeAttrCfg::GetExp(int32_t lvId) const {
    auto it = _entryDict.find(lvId);
    return it == _entryDict.end() ? 0 : it->second;
}

void TreeAttrCfg::Read(CfgReader& r) {
    r.List<TreeAttrEntry>("_entries", _entries, [](CfgReader& r, TreeAttrEntry& e) {
        r.Field("LvId", e.LvId);
        r.Field("Exp", e.Exp);
    });
}

}  // namespace game
