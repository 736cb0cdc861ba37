// The player's maps as the game sees them: unlock, choose, a trial map played for one battle, and
// events for the screens. State and record live in MapSysData.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/scene/GameObject.h"
#include "game/progress/MapSysData.h"

namespace game {

class MapSys {
public:
    using Data = MapSysData;

    MapSys(int32_t defaultUnlockedId, MapCfg cfg, SaveSys& saveSys);
    MapSys(const MapSys&) = delete;
    MapSys& operator=(const MapSys&) = delete;

    void Destroy() { _data.Destroy(); }
    void Save() { _data.Save(); }

    const std::vector<MapEntry>& AllMapEntries() const { return _data.AllMapEntries(); }
    const std::vector<int32_t>& UnlockedMapIds() const { return _data.UnlockedMapIds(); }
    int32_t CurMapId() const { return _data.CurMapId(); }
    bool HasUnlocked(int32_t mapId) const { return _data.HasUnlocked(mapId); }
    bool TryGetMapEntry(int32_t mapId, const MapEntry*& entry) const {
        return _data.TryGetMapEntry(mapId, entry);
    }
    // The map template name / icon name of the map; false and empty outside the catalogue.
    bool TryGetMapGo(int32_t mapId, std::string& mapRoot) const;
    bool TryGetMapIcon(int32_t mapId, std::string& mapIcon) const;
    // Builds the map's template under `parent` (the scene root when null) exactly at the
    // parent's origin, unrotated and unscaled, whatever the template's own placement. Null
    // (logged) when the id is not in the catalogue or no template has that name.
    engine::GameObject* GenerateMap(int32_t mapId, engine::Transform* parent);

    // Adds an unlocked map and raises UnlockMapEvent; false for an unknown or owned id.
    bool Unlock(int32_t mapId);
    // Makes the map current and raises ChangedCurMapEvent; choosing the current map raises
    // nothing. An id outside the catalogue is refused: nothing changes and nothing is raised.
    void ChangeCurMapId(int32_t newId);

    bool TrySetTempId(int32_t id) { return _data.TrySetTempId(id); }
    bool IsTempMapIdExist() const { return _data.TempMapId() != Data::DefaultTempMapId; }
    int32_t TempMapId() const { return _data.TempMapId(); }
    void ResetTempMapId() { _data.ResetTempMapId(); }

    engine::Event<int32_t> UnlockMapEvent;
    engine::Event<int32_t> ChangedCurMapEvent;

private:
    Data _data;
};

}  // namespace game
