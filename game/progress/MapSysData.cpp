// Loading, unlocking and choosing maps on the map record.
#include "game/progress/MapSysData.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace game {

// Keeps the map record in memory, checks ids against the catalogue and hands the record to the
// save store on request. Construction loads or creates the record first, then builds the lookup
// that validates its current map. Later changes stay in memory until Save, followed by the store's
// own commit.
MapSysData::MapSysData(int32_t defaultUnlockedId, MapCfg cfg, SaveSys& saveSys)
    : _cfg(std::move(cfg)), _saveSys(&saveSys), _defaultUnlockedId(defaultUnlockedId) {
    if (_saveSys->Load(StorageKey, _storage)) {
        engine::Log().info("有存档：MapSys。当前地图Id：{}", _storage.CurMapId);
    } else {
        engine::Log().info("无存档：MapSys。生成新存档");
        _storage = {};
        _storage.CurMapId = defaultUnlockedId;
        // A new player owns the default map from the start, so the current map is also in the
        // unlocked list.
        _storage.UnlockedMapIds = {defaultUnlockedId};
    }
    // Must come before the first IsValidId, which depends on the lookup built here.
    _cfg.Init();
    if (!_cfg.IsValidId(_storage.CurMapId)) {
        engine::Log().warn("MapSys: chosen map {} is not in the catalogue; using default map {}",
                           _storage.CurMapId, defaultUnlockedId);
        _storage.CurMapId = defaultUnlockedId;
    }
}

// The ownership test keeps the list free of duplicates. With maps 1 to 3 and only 1 owned,
// unlocking 2 gives 1, 2; a second try, or id 9, returns false.
bool MapSysData::UnlockMap(int32_t mapId) {
    if (!_cfg.IsValidId(mapId) || HasUnlocked(mapId)) {
        return false;
    }
    _storage.UnlockedMapIds.push_back(mapId);
    return true;
}

bool MapSysData::HasUnlocked(int32_t mapId) const {
    const auto& ids = _storage.UnlockedMapIds;
    return std::find(ids.begin(), ids.end(), mapId) != ids.end();
}

bool MapSysData::ChangeCurMapId(int32_t newId) {
    if (!_cfg.IsValidId(newId)) {
        engine::Log().warn("MapSys: map {} is not in the catalogue; keeping map {}", newId,
                           _storage.CurMapId);
        return false;
    }
    _storage.CurMapId = newId;
    return true;
}

bool MapSysData::TryGetMapEntry(int32_t mapId, const MapEntry*& entry) const {
    return _cfg.TryGetEntry(mapId, entry);
}

// Leaves the chosen map alone. A refused id also leaves an earlier trial in place.
bool MapSysData::TrySetTempId(int32_t id) {
    if (!_cfg.IsValidId(id)) {
        return false;
    }
    _tempMapId = id;
    return true;
}

void MapSysData::Save() {
    _saveSys->Save(StorageKey, _storage);
}

void MapSysData::Destroy() {
    _cfg.Destroy();
}

}  // namespace game
