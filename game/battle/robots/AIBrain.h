// The robot brain: owns the Dig, Chase and InHole states, steps the current one on each physics
// step of its digger, and hands out free experience to robots digging off-screen.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/battle/robots/AIContext.h"
#include "game/battle/robots/AIState.h"
#include "game/config/RobotCfg.h"

namespace game {

class AIBrain {
public:
    virtual ~AIBrain() = default;

    // Builds the states; a missing profile logs "机器人配置错误!" and keeps the defaults.
    void InitAI(const RobotCfgEntry* entry);
    // One physics step of the brain (`Step` seconds).
    void DoUpdate();
    virtual void TransitionToState(const std::string& newStateName);
    virtual void OnExitState() {}
    AIState* FindState(const std::string& stateName) const;
    bool CheckIsInScreen() const;
    AIState* CurrentState() const { return _currentState; }

    std::vector<std::unique_ptr<AIState>> StateList;
    AIBody* Player = nullptr;
    AIWorld* World = nullptr;
    bool BrainActive = false;
    AIBody* CurChasePlayer = nullptr;
    float Step = 0.02f;  // the physics step; the brain's timers count in these

    float CfgChaseFrequency = 0.2f;
    float CfgChaseViewDistance = 1.0f;
    float CfgChaseTargetRadius = 1.0f;
    int CfgChaseTargetRangCnt = 2;
    std::vector<CfgKVItem> CfgChaseLvExtProbDic;  // empty: 10 percent at every level
    float CfgChaseDuration = 1.0f;
    float CfgCheatMinInterval = 1.0f;
    float CfgCheatMaxInterval = 3.0f;
    int CfgCheatExpMinCnt = 1;
    int CfgCheatExpMaxCnt = 5;

    float CheatDelay() const { return _cheatDelay; }
    float CheatWaited() const { return _cheatWaited; }

    // Steering helper shared by the states: point the digger's wanted direction at `q` on the
    // ground plane (Y of the wanted direction is left alone). Standing on `q` keeps the current
    // direction rather than producing NaN from a zero-length vector.
    void SteerToward(const glm::vec3& q, bool atGroundHeight = false);

private:
    void CheatExp();

    AIState* _currentState = nullptr;
    std::string _objectName;
    float _cheatDelay = 0.0f;
    float _cheatWaited = 0.0f;
};

}  // namespace game
