// Map collection operations and their events.
#include "game/progress/MapSys.h"

namespace game {

MapSys::MapSys(int32_t defaultUnlockedId, MapCfg cfg, SaveSys& saveSys)
    : _data(defaultUnlockedId, std::move(cfg), saveSys) {}

bool MapSys::Unlock(int32_t mapId) {
    if (!_data.UnlockMap(mapId)) {
        return false;
    }
    UnlockMapEvent.Raise(mapId);
    return true;
}

void MapSys::ChangeCurMapId(int32_t newId) {
    if (newId == _data.CurMapId()) {
        return;
    }
    if (_data.ChangeCurMapId(newId)) {
        ChangedCurMapEvent.Raise(newId);
    }
}

bool MapSys::TryGetMapGo(int32_t mapId, std::string& mapRoot) const {
    const MapEntry* entry = nullptr;
    if (!_data.TryGetMapEntry(mapId, entry)) {
        mapRoot.clear();
        return false;
    }
    mapRoot = entry->MapRoot;
    return true;
}

bool MapSys::TryGetMapIcon(int32_t mapId, std::string& mapIcon) const {
    const MapEntry* entry = nullptr;
    if (!_data.TryGetMapEntry(mapId, entry)) {
        mapIcon.clear();
        return false;
    }
    mapIcon = entry->Icon;
    return true;
}

}  // namespace game
