// Storage side of the player's maps: the map catalogue plus the record "MapSysStorage"
// (current map, unlocked maps) and the trial map that lasts one battle and is never saved.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/config/MapCfg.h"
#include "game/core/SaveSys.h"

namespace game {

struct MapSysStorage {
    int32_t CurMapId = 0;
    std::vector<int32_t> UnlockedMapIds{};  // in unlock order, no duplicates
};
VALDRIX_SAVE_RECORD(MapSysStorage, CurMapId, UnlockedMapIds)

class MapSysData {
public:
    static constexpr const char* StorageKey = "MapSysStorage";
    static constexpr int32_t DefaultTempMapId = -1;

    // Loads the record (or starts a new one owning the default map) and builds the catalogue
    // lookup. A current map the catalogue no longer has falls back to the default one (logged),
    // so an old save never points the game at a missing map; unlocked ids are kept as they
    // are, since a later catalogue may bring them back.
    MapSysData(int32_t defaultUnlockedId, MapCfg cfg, SaveSys& saveSys);

    // False (nothing changes) for an id outside the catalogue or one already unlocked.
    bool UnlockMap(int32_t mapId);
    bool HasUnlocked(int32_t mapId) const;
    // Stores `newId` as the current map. An id outside the catalogue is refused (logged).
    bool ChangeCurMapId(int32_t newId);
    bool TryGetMapEntry(int32_t mapId, const MapEntry*& entry) const;
    bool TrySetTempId(int32_t id);
    void ResetTempMapId() { _tempMapId = DefaultTempMapId; }
    // Writes the record through the save store (it reaches the file at SaveSys::Save()).
    void Save();
    // Drops the catalogue lookup; the record stays as it is.
    void Destroy();

    int32_t CurMapId() const { return _storage.CurMapId; }
    const std::vector<int32_t>& UnlockedMapIds() const { return _storage.UnlockedMapIds; }
    const std::vector<MapEntry>& AllMapEntries() const { return _cfg.Entries; }
    int32_t TempMapId() const { return _tempMapId; }
    int32_t DefaultUnlockedId() const { return _defaultUnlockedId; }

private:
    MapCfg _cfg;
    MapSysStorage _storage;
    SaveSys* _saveSys;
    int32_t _defaultUnlockedId;
    int32_t _tempMapId = DefaultTempMapId;
};

}  // namespace game
