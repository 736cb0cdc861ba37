// Loading and releasing the battle tables.
#include "game/config/BattleCfgSet.h"

#include "game/config/CfgLoader.h"

namespace game {

// Each LoadCfg call stands left of `&& ok`, so a failed table does not stop the later ones from
// loading. Release destroys the tree lookup before resetting the tables.
bool BattleCfgSet::Load() {
    bool ok = LoadCfg(ActorAttrCfg);
    ok = LoadCfg(HoleAttrCfg) && ok;
    ok = LoadCfg(RobotCfg) && ok;
    ok = LoadCfg(BattleCfg) && ok;
    ok = LoadCfg(TreeAttrCfg) && ok;
    TreeAttrCfg.Init();
    return ok;
}

void BattleCfgSet::Release() {
    TreeAttrCfg.Destroy();
    ActorAttrCfg = {};
    HoleAttrCfg = {};
    RobotCfg = {};
    BattleCfg = {};
    TreeAttrCfg = {};
}

}  // namespace game
