// Loading and writing the progress record.
#include "game/progress/GameSysData.h"

#include "engine/core/Log.h"

namespace game {

GameSysData::GameSysData(CommonCfg commonCfg, SaveSys& saveSys)
    : _commonCfg(std::move(commonCfg)), _saveSys(&saveSys) {
    if (_saveSys->Load(StorageKey, _storage)) {
        engine::Log().info("有存档：GameSys。当前难度等级：{}", _storage.CurHardLvId);
        // A record written without a name would leave the player nameless for good.
        if (_storage.MasterName.empty()) {
            engine::Log().warn("GameSys: the stored record has no player name; using \"{}\"",
                               _commonCfg.MasterInitName);
            _storage.MasterName = _commonCfg.MasterInitName;
        }
    } else {
        engine::Log().info("无存档：GameSys。生成新存档");
        _storage = {};
        _storage.CurHardLvId = 1;
        _storage.MasterName = _commonCfg.MasterInitName;
    }
}

void GameSysData::Save() {
    _saveSys->Save(StorageKey, _storage);
}

}  // namespace game
