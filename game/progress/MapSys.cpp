// Map collection operations and their events.
#include "game/progress/MapSys.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/Template.h"

namespace game {

// Puts the screens' view of the maps on top of MapSysData, which holds the state and decides
// whether a change is allowed. Changes go to the data first and raise an event only when accepted,
// so listeners already see the new state. Map ids are turned into template names through the
// catalogue before a map is built.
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

// Clears the output on a miss, so a caller that reuses its string cannot go on with the previous
// map's name.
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

engine::GameObject* MapSys::GenerateMap(int32_t mapId, engine::Transform* parent) {
    std::string name;
    if (!TryGetMapGo(mapId, name)) {
        engine::Log().error("MapSys: map {} is not in the catalogue; nothing to build", mapId);
        return nullptr;
    }
    // The catalogue holds only a name, so a known id can still fail here if no template is
    // registered under it.
    const engine::Template* tpl = engine::Engine::Get().Templates().Find(name);
    if (tpl == nullptr) {
        engine::Log().error("MapSys: map {} names template {} which does not exist", mapId, name);
        return nullptr;
    }
    engine::GameObject* map = engine::Instantiate(*tpl, parent);
    if (map != nullptr) {
        auto& t = map->GetTransform();
        // Overwrites the placement copied from the template. The quaternion takes w first, so 1,
        // 0, 0, 0 means no rotation.
        t.SetLocalPosition(glm::vec3(0.0f));
        t.SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        t.SetLocalScale(glm::vec3(1.0f));
    }
    return map;
}

}  // namespace game
