// The persistent part of game progress: the record "GameSysStorage" (hard level, player name)
// and the common table that supplies a new player's defaults.
#pragma once

#include <cstdint>
#include <string>

#include "game/config/CommonCfg.h"
#include "game/core/SaveSys.h"

namespace game {

struct GameSysStorage {
    int32_t CurHardLvId = 1;
    std::string MasterName{};
};
VALDRIX_SAVE_RECORD(GameSysStorage, CurHardLvId, MasterName)

class GameSysData {
public:
    static constexpr const char* StorageKey = "GameSysStorage";

    // Loads the record, or starts a new one at hard level 1 with the common table's name; a
    // new record is not written until the next save. A stored record without a name gets the
    // common table's name.
    GameSysData(CommonCfg commonCfg, SaveSys& saveSys);

    int32_t CurHardLvId() const { return _storage.CurHardLvId; }
    void SetCurHardLvId(int32_t hardLvId) { _storage.CurHardLvId = hardLvId; }
    const std::string& MasterName() const { return _storage.MasterName; }
    void SetMasterName(std::string name) { _storage.MasterName = std::move(name); }
    int32_t DefaultUnlockedSkinId() const { return _commonCfg.DefaultUnlockedSkinId; }
    int32_t DefaultUnlockedMapId() const { return _commonCfg.DefaultUnlockedMapId; }
    int32_t MasterNameMaxLength() const { return _commonCfg.MasterNameMaxLength; }

    // Writes the record through the save store (it reaches the file at SaveSys::Save()).
    void Save();

private:
    CommonCfg _commonCfg;
    GameSysStorage _storage;
    SaveSys* _saveSys;
};

}  // namespace game
