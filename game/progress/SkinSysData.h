// Storage side of the player's skins: the skin catalogue plus the record "SkinSysStorage"
// (current skin, unlocked skins) and the trial skin that lasts one battle and is never saved.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/config/SkinCfg.h"
#include "game/core/SaveSys.h"

namespace game {

struct SkinSysStorage {
    int32_t CurSkinId = 0;
    std::vector<int32_t> UnlockedSkinIds{};  // in unlock order, no duplicates
};
VALDRIX_SAVE_RECORD(SkinSysStorage, CurSkinId, UnlockedSkinIds)

class SkinSysData {
public:
    static constexpr const char* StorageKey = "SkinSysStorage";
    static constexpr int32_t DefaultTempSkinId = -1;

    // Loads the record (or starts a new one owning the default skin) and builds the catalogue
    // lookup. A current skin the catalogue no longer has falls back to the default one (logged),
    // so an old save never points the game at a missing skin; unlocked ids are kept as they
    // are, since a later catalogue may bring them back.
    SkinSysData(int32_t defaultUnlockedId, SkinCfg cfg, SaveSys& saveSys);

    // False (nothing changes) for an id outside the catalogue or one already unlocked.
    bool UnlockSkin(int32_t skinId);
    bool HasUnlocked(int32_t skinId) const;
    // Stores `newId` as the current skin. An id outside the catalogue is refused (logged).
    bool ChangeCurSkinId(int32_t newId);
    bool TryGetSkinEntry(int32_t skinId, const SkinEntry*& entry) const;
    bool TrySetTempId(int32_t id);
    void ResetTempSkinId() { _tempSkinId = DefaultTempSkinId; }
    // Writes the record through the save store (it reaches the file at SaveSys::Save()).
    void Save();
    // Drops the catalogue lookup; the record stays as it is.
    void Destroy();

    int32_t CurSkinId() const { return _storage.CurSkinId; }
    const std::vector<int32_t>& UnlockedSkinIds() const { return _storage.UnlockedSkinIds; }
    const std::vector<SkinEntry>& AllSkinEntries() const { return _cfg.Entries; }
    int32_t TempSkinId() const { return _tempSkinId; }
    int32_t DefaultUnlockedId() const { return _defaultUnlockedId; }

private:
    SkinCfg _cfg;
    SkinSysStorage _storage;
    SaveSys* _saveSys;
    int32_t _defaultUnlockedId;
    int32_t _tempSkinId = DefaultTempSkinId;
};

}  // namespace game
