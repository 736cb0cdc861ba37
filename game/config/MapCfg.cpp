// Map catalogue lookup and JSON reading.
#include "game/config/MapCfg.h"

#include "engine/core/Log.h"
#include "game/config/CfgReader.h"

namespace game {

bool MapCfg::Init() {
    _entryDict.clear();
    bool unique = true;
    for (size_t i = 0; i < Entries.size(); ++i) {
        if (!_entryDict.try_emplace(Entries[i].Id, i).second) {
            engine::Log().error("{}: duplicate map id {} (row {}) ignored", Path, Entries[i].Id, i);
            unique = false;
        }
    }
    return unique;
}

void MapCfg::Destroy() {
    _entryDict = {};
}

bool MapCfg::TryGetEntry(int32_t id, const MapEntry*& entry) const {
    auto it = _entryDict.find(id);
    if (it == _entryDict.end() || it->second >= Entries.size()) {
        entry = nullptr;
        return false;
    }
    entry = &Entries[it->second];
    return true;
}

bool MapCfg::IsValidId(int32_t id) const {
    const MapEntry* entry = nullptr;
    return TryGetEntry(id, entry);
}

void MapCfg::Read(CfgReader& r) {
    r.List<MapEntry>("Entries", Entries, [](CfgReader& r, MapEntry& e) {
        r.Field("Id", e.Id);
        r.Field("Name", e.Name);
        r.Field("Icon", e.Icon);
        r.Field("MapRoot", e.MapRoot);
        int32_t unlock = static_cast<int32_t>(e.UnlockType);
        r.Enum("UnlockType", unlock, UnlockTypeNames());
        e.UnlockType = static_cast<MapUnlockType>(unlock);
    });
}

}  // namespace game
