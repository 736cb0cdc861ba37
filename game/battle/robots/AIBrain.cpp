// Robot brain: state switching, the per-step update and the off-screen experience gift.
#include "game/battle/robots/AIBrain.h"

#include <glm/geometric.hpp>

#include <climits>

#include "engine/core/Log.h"

namespace game {

void AIBrain::InitAI(const RobotCfgEntry* profile) {
    StateList.clear();
    // StateList owns the states and this points into it, so it must be reset along with the list.
    // It stays null until the first TransitionToState, and DoUpdate does nothing until then.
    _currentState = nullptr;
    StateList.push_back(std::make_unique<DigAIState>());
    StateList.push_back(std::make_unique<ChaseAIState>());
    StateList.push_back(std::make_unique<InHoleAIState>());
    for (auto& state : StateList) {
        state->Init(this);
    }
    // Without a profile the states still exist, but the settings and gift timers keep their former
    // values.
    if (profile == nullptr) {
        engine::Log().error("机器人配置错误!");
        return;
    }
    CfgChaseFrequency = profile->ChaseFrequency;
    CfgChaseViewDistance = profile->ChaseViewDistance;
    CfgChaseTargetRadius = profile->ChaseTargetRadius;
    CfgChaseTargetRangCnt = profile->ChaseTargetRangCnt;
    CfgChaseLvExtProbDic = profile->ChaseLvExtProbDic;
    CfgChaseDuration = profile->ChaseDuration;
    CfgCheatMinInterval = profile->CheatMinInterval;
    CfgCheatMaxInterval = profile->CheatMaxInterval;
    CfgCheatExpMinCnt = profile->CheatExpMinCnt;
    CfgCheatExpMaxCnt = profile->CheatExpMaxCnt;
    _cheatDelay = profile->CheatBeginDelay;
    _cheatWaited = World != nullptr
                       ? World->RangeFloat(profile->CheatMinInterval, profile->CheatMaxInterval)
                       : profile->CheatMinInterval;
}

void AIBrain::DoUpdate() {
    // Returning at time scale 0 also keeps the gift timers still during a pause, since CheatExp
    // counts them down by Step per call.
    if (!BrainActive || _currentState == nullptr || World == nullptr ||
        World->TimeScale() == 0.0f) {
        return;
    }
    _currentState->PerformActions();
    // A state may switch states inside its transition check; the experience gift below looks
    // at the state current after it.
    if (_currentState != nullptr) {
        _currentState->EvaluateTransitions(Step);
    }
    CheatExp();
}

void AIBrain::CheatExp() {
    _cheatDelay -= Step;
    if (_cheatDelay > 0.0f) {
        return;
    }
    _cheatWaited -= Step;
    // While the robot is in another state the wait stays used up, so the gift is tried on the
    // first update back in "Dig".
    if (_cheatWaited > 0.0f || _currentState == nullptr || _currentState->StateName() != "Dig") {
        return;
    }
    // Restarted before the screen check, so a robot in view loses this gift and waits a whole new
    // interval.
    _cheatWaited = World->RangeFloat(CfgCheatMinInterval, CfgCheatMaxInterval);
    if (CheckIsInScreen()) {
        return;
    }
    // The gift includes the authored maximum; guard the +1 against the top of the int range.
    const int upper = CfgCheatExpMaxCnt == INT_MAX ? INT_MAX : CfgCheatExpMaxCnt + 1;
    // The upper end is passed one higher to include the maximum: for 5 to 10 the call gets 5 and
    // 11.
    const int gift = World->RangeInt(CfgCheatExpMinCnt, upper);
    if (Player != nullptr) {
        Player->DoCheatExp(gift);
    }
    // Replaces the interval drawn above, so an update that gives a gift draws three numbers from
    // World and one skipped on screen draws one.
    _cheatWaited = World->RangeFloat(CfgCheatMinInterval, CfgCheatMaxInterval);
}

void AIBrain::TransitionToState(const std::string& newStateName) {
    if (_currentState != nullptr && _currentState->StateName() == newStateName) {
        return;
    }
    if (_currentState != nullptr) {
        // The old state is still current while both exit calls run.
        _currentState->ExitState();
        OnExitState();
    }
    // An unknown name leaves no current state, which stops the brain until another transition. An
    // empty name does the same without logging an error.
    _currentState = FindState(newStateName);
    if (_currentState != nullptr) {
        _currentState->EnterState();
    }
}

AIState* AIBrain::FindState(const std::string& stateName) const {
    for (const auto& state : StateList) {
        if (state->StateName() == stateName) {
            return state.get();
        }
    }
    if (!stateName.empty()) {
        const std::string owner = Player != nullptr ? Player->ObjectName() : std::string();
        engine::Log().error(
            "You're trying to transition to state '{}' in {}'s AI Brain, but no state of this "
            "name exists. Make sure your states are named properly, and that your transitions "
            "states match existing states.",
            stateName, owner);
    }
    return nullptr;
}

bool AIBrain::CheckIsInScreen() const {
    if (World == nullptr || Player == nullptr) {
        // Without a world or player the robot counts as off screen.
        return false;
    }
    return World->IsOnScreen(Player->Position());
}

void AIBrain::SteerToward(const glm::vec3& q, bool atGroundHeight) {
    if (Player == nullptr) {
        return;
    }
    const glm::vec3 pos = Player->Position();
    glm::vec3 v = q - pos;
    if (atGroundHeight) {
        // Aims at height 0, ignoring the height of `q`.
        v.y = 0.0f - pos.y;
    }
    const float length = glm::length(v);
    // Also avoids dividing by zero below.
    if (!(length > 1e-6f)) {
        return;  // standing on the point: keep going the way it was
    }
    // Height counts in the length, so a height difference shortens the flat part. From (0, 4, 0)
    // toward (3, 0, 0) the length is 5 and x becomes 0.6; the player's own y direction is kept.
    v /= length;
    glm::vec3 dir = Player->MoveDir();
    dir.x = v.x;
    dir.z = v.z;
    Player->SetMoveDir(dir);
}

}  // namespace game
