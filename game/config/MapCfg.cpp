// Map catalogue lookup and JSON reading.
#include "game/config/MapCfg.h"

#include "game/config/CfgReader.h"

namespace game {

// Keeps an id index beside the row list: Read fills Entries, Init indexes them, and lookups find
// nothing before that. The index stores positions, so Init must run again after rows are replaced
// or reordered.
bool MapCfg::Init() {
    return _entryDict.Build(Entries, Path, "map");
}

void MapCfg::Destroy() {
    _entryDict.Clear();
}

bool MapCfg::TryGetEntry(int32_t id, const MapEntry*& entry) const {
    entry = _entryDict.Find(Entries, id);
    return entry != nullptr;
}

bool MapCfg::IsValidId(int32_t id) const {
    return _entryDict.Find(Entries, id) != nullptr;
}

void MapCfg::Read(CfgReader& r) {
    r.List<MapEntry>("Entries", Entries, [](CfgReader& r, MapEntry& e) {
        r.Field("Id", e.Id);
        r.Field("Name", e.Name);
        r.Field("Icon", e.Icon);
        r.Field("MapRoot", e.MapRoot);
        // Starting from the current value keeps the default when UnlockType is absent, as Enum
        // then writes nothing.
        int32_t unlock = static_cast<int32_t>(e.UnlockType);
        r.Enum("UnlockType", unlock, UnlockTypeNames());
        e.UnlockType = static_cast<MapUnlockType>(unlock);
    });
}

}  // namespace game
