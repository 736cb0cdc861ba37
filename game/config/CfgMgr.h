// The battle scene's tables: a component that loads the five battle tables when it is added
// and releases them when it is destroyed, reached through its static Instance.
#pragma once

#include "engine/scene/Component.h"
#include "game/config/BattleCfgSet.h"

namespace game {

class CfgMgr : public engine::Component, public BattleCfgSet {
public:
    // The live battle-scene instance, or null once it is destroyed (late tree and refill
    // callbacks then find nothing instead of a dead object).
    static CfgMgr* Instance() { return _instance; }

    ~CfgMgr() override;
    void Awake() override;
    void OnDestroy() override;

private:
    static inline CfgMgr* _instance = nullptr;
};

}  // namespace game
