// Loading, unlocking and choosing skins on the skin record.
#include "game/progress/SkinSysData.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace game {

// The constructor brings the record into a usable state in a fixed order: load it or start a new
// one, build the catalogue lookup with Init, then check the worn id against that lookup. Later
// changes touch the record in memory and reach the save store through Save. The trial id is kept
// outside the record, so saving does not include it.
SkinSysData::SkinSysData(int32_t defaultUnlockedId, SkinCfg cfg, SaveSys& saveSys)
    : _cfg(std::move(cfg)), _saveSys(&saveSys), _defaultUnlockedId(defaultUnlockedId) {
    if (_saveSys->Load(StorageKey, _storage)) {
        engine::Log().info("有存档：SkinSys。当前皮肤Id：{}", _storage.CurSkinId);
    } else {
        engine::Log().info("无存档：SkinSys。生成新存档");
        _storage = {};
        _storage.CurSkinId = defaultUnlockedId;
        _storage.UnlockedSkinIds = {defaultUnlockedId};
    }
    _cfg.Init();
    if (!_cfg.IsValidId(_storage.CurSkinId)) {
        engine::Log().warn("SkinSys: worn skin {} is not in the catalogue; using default skin {}",
                           _storage.CurSkinId, defaultUnlockedId);
        // Only the copy in memory is corrected; the store keeps the old id until the next Save.
        _storage.CurSkinId = defaultUnlockedId;
    }
}

bool SkinSysData::UnlockSkin(int32_t skinId) {
    // The second test keeps the list free of duplicates, since push_back would take the same id
    // twice.
    if (!_cfg.IsValidId(skinId) || HasUnlocked(skinId)) {
        return false;
    }
    _storage.UnlockedSkinIds.push_back(skinId);
    return true;
}

bool SkinSysData::HasUnlocked(int32_t skinId) const {
    const auto& ids = _storage.UnlockedSkinIds;
    return std::find(ids.begin(), ids.end(), skinId) != ids.end();
}

bool SkinSysData::ChangeCurSkinId(int32_t newId) {
    if (!_cfg.IsValidId(newId)) {
        engine::Log().warn("SkinSys: skin {} is not in the catalogue; keeping skin {}", newId,
                           _storage.CurSkinId);
        return false;
    }
    _storage.CurSkinId = newId;
    return true;
}

bool SkinSysData::TryGetSkinEntry(int32_t skinId, const SkinEntry*& entry) const {
    return _cfg.TryGetEntry(skinId, entry);
}

bool SkinSysData::TrySetTempId(int32_t id) {
    if (!_cfg.IsValidId(id)) {
        // A refused id leaves the trial skin that was set before in place.
        return false;
    }
    _tempSkinId = id;
    return true;
}

void SkinSysData::Save() {
    _saveSys->Save(StorageKey, _storage);
}

void SkinSysData::Destroy() {
    _cfg.Destroy();
}

}  // namespace game
