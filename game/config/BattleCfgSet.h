// The five tables a battle reads (levels, holes, robots, rosters, trees), loaded together
// when the battle scene starts and released when it ends. CfgMgr wraps one of these.
#pragma once

#include "game/config/ActorAttrCfg.h"
#include "game/config/BattleCfg.h"
#include "game/config/HoleAttrCfg.h"
#include "game/config/RobotCfg.h"
#include "game/config/TreeAttrCfg.h"

namespace game {

class BattleCfgSet {
public:
    game::ActorAttrCfg ActorAttrCfg;
    game::HoleAttrCfg HoleAttrCfg;
    game::RobotCfg RobotCfg;
    game::BattleCfg BattleCfg;
    game::TreeAttrCfg TreeAttrCfg;

    // Loads the five tables in a fixed order and builds the tree lookup. A table that fails
    // is logged and left at its defaults; the answer is false when any failed.
    bool Load();
    // Drops the tree lookup, then the tables in load order.
    void Release();
};

}  // namespace game
