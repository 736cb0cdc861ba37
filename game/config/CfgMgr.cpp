// Loading and releasing the battle tables with the battle scene.
#include "game/config/CfgMgr.h"

namespace game {

CfgMgr::~CfgMgr() {
    if (_instance == this) {
        _instance = nullptr;
    }
}

void CfgMgr::Awake() {
    Load();  // TreeAttrCfg's lookup is built inside, after all five tables are in
    _instance = this;
}

void CfgMgr::OnDestroy() {
    Release();
    // A newer battle scene may already own the slot; only clear our own entry.
    if (_instance == this) {
        _instance = nullptr;
    }
}

}  // namespace game
