// The Dig, Chase and InHole behaviours. Every draw goes through the brain's world in the order
// written here: the order is part of what makes a seeded battle replay.
#include "game/battle/robots/AIState.h"

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include <cmath>

#include "game/battle/robots/AIBrain.h"

namespace game {

// Steers a robot digger by writing its wanted direction, with turns made by rotating a heading
// about the vertical axis: (0, 0, 1) turned by 90 degrees gives (1, 0, 0). PerformActions picks
// where Dig and Chase head, while EvaluateTransitions runs a timer and may switch the brain to
// another state by name. Dig hands its target to Chase through the brain's CurChasePlayer, and
// Chase goes back to Dig when its time is up. InHole steers from EvaluateTransitions and asks for
// no switch itself.
glm::vec3 RotateAboutY(const glm::vec3& dir, float degrees) {
    const float rad = glm::radians(degrees);
    const float c = std::cos(rad);
    const float s = std::sin(rad);
    return {dir.x * c + dir.z * s, dir.y, -dir.x * s + dir.z * c};
}

namespace {

constexpr float kLookAhead = 3.0f;  // how far ahead the Dig state checks for holes
constexpr float kChaseAhead = 3.0f;

}  // namespace

// ---- Dig -------------------------------------------------------------------------------------

void DigAIState::EnterState() {
    AIWorld& world = *_brain->World;
    // Starting with a full wait keeps a robot that has just left Chase from picking a target again
    // on its first step.
    _chaseWaitedTime = _brain->CfgChaseFrequency;
    _leftRightWaitedTime = world.RangeFloat(0.5f, 2.0f);
    _leftRightRunDuration = world.RangeFloat(0.2f, 1.0f);
}

void DigAIState::PerformActions() {
    if (_brain->Player != nullptr) {
        RandomInput();
    }
}

void DigAIState::RandomInput() {
    AIBody& body = *_brain->Player;
    AIWorld& world = *_brain->World;
    const glm::vec3 pos = body.Position();
    const glm::vec3 forward = body.Forward();
    const float step = _brain->Step;

    const glm::vec3 ahead = pos + forward * kLookAhead;
    // Hole avoidance comes first and returns early, so the swerve timers below stand still and
    // nothing is drawn while a hole lies ahead.
    if (world.IsHole(ahead.x, ahead.z)) {
        glm::vec3 target = world.MapMiddle();  // boxed in on every heading
        // Ten probes 36 degrees apart cover the full circle, turning right from the current
        // heading. The first one clear of a hole wins, so k = 3 means a turn of 108 degrees.
        for (int k = 0; k < 10; ++k) {
            const glm::vec3 p = pos + RotateAboutY(forward, 36.0f * k) * kLookAhead;
            if (!world.IsHole(p.x, p.z)) {
                target = p;
                break;
            }
        }
        _brain->SteerToward(target);
        return;
    }

    _leftRightWaitedTime -= step;
    // The wait stays at or below zero until the swerve has used up its run time, so this branch
    // repeats: 0.2 s at a 0.02 s step lasts about ten steps.
    if (_leftRightWaitedTime <= 0.0f) {
        LeftRightInput();
        _leftRightRunDuration -= step;
        if (_leftRightRunDuration <= 0.0f) {
            _leftRightWaitedTime = world.RangeFloat(0.5f, 1.0f);
            _leftRightRunDuration = world.RangeFloat(0.2f, 0.5f);
        }
        return;
    }

    // Nineteen values in twenty hold the heading; the remaining one turns right by 0 to 179
    // degrees.
    if (world.RangeInt(0, 20) != 0) {
        const float length = glm::length(forward);
        if (length > 1e-6f) {
            body.SetMoveDir(forward / length);
        }
    } else {
        const int angle = world.RangeInt(0, 180);
        _brain->SteerToward(pos + RotateAboutY(forward, static_cast<float>(angle)));
    }
}

void DigAIState::LeftRightInput() {
    AIBody& body = *_brain->Player;
    AIWorld& world = *_brain->World;
    const int was = _leftRightFlag;
    _leftRightFlag = 1 - _leftRightFlag;
    // A flag that was 1 turns right and 0 turns left, so consecutive steps of a swerve alternate
    // sides.
    const float angle =
        was == 1 ? world.RangeFloat(45.0f, 90.0f) : world.RangeFloat(-90.0f, -45.0f);
    _brain->SteerToward(body.Position() + RotateAboutY(body.Forward(), angle) * 2.0f);
}

void DigAIState::EvaluateTransitions(float deltaTime) {
    _chaseWaitedTime -= deltaTime;
    if (_chaseWaitedTime <= 0.0f && ChaseDecision()) {
        _brain->TransitionToState("Chase");
    }
}

bool DigAIState::ChaseDecision() {
    // Reset ahead of the early returns, so a failed attempt also waits the full interval.
    _chaseWaitedTime = _brain->CfgChaseFrequency;
    if (_brain->Player == nullptr) {
        return false;
    }
    AIWorld& world = *_brain->World;
    AIBody& body = *_brain->Player;
    const auto candidates =
        world.PlayersByRadius(body.PId(), body.Position(), _brain->CfgChaseViewDistance);
    // Leave before the draw below: RangeInt excludes its upper end, so (0, 0) has no value to
    // give.
    if (candidates.empty()) {
        return false;
    }
    AIBody* pick = candidates[world.RangeInt(0, static_cast<int>(candidates.size()))];
    // The roll is 0 to 99, so at 10 percent the values 0 to 9 chase. The candidate is drawn before
    // it, even when the roll then fails.
    if (world.RangeInt(0, 100) >= ChaseProbability()) {
        return false;
    }
    _brain->CurChasePlayer = pick;
    return true;
}

int DigAIState::ChaseProbability() const {
    constexpr int kDefault = 10;
    if (_brain->Player == nullptr) {
        return kDefault;
    }
    const int level = _brain->Player->CurLvId();
    // The first entry for the level wins; a level the table lacks gets the default even if other
    // levels are listed.
    for (const auto& item : _brain->CfgChaseLvExtProbDic) {
        if (item.Key == level) {
            return item.V1;
        }
    }
    return kDefault;
}

// ---- Chase -----------------------------------------------------------------------------------

void ChaseAIState::PerformActions() {
    AIBody* target = _brain->CurChasePlayer;
    if (target == nullptr || _brain->Player == nullptr) {
        return;
    }
    AIWorld& world = *_brain->World;
    const glm::vec3 t = target->Position();
    const glm::vec3 f = target->Forward();
    glm::vec3 aim;
    if (_passedTime < 0.2f) {
        // A short zig-zag first, so the robot does not run straight into the other's path.
        const int was = _leftRightFlag;
        _leftRightFlag = 1 - _leftRightFlag;
        aim = t + RotateAboutY(f, was == 1 ? -60.0f : 60.0f) * kChaseAhead;
    } else {
        // Stands, without a hole check, if the ten probes from 0 to 90 degrees right of the
        // target's heading all hit holes.
        aim = t + RotateAboutY(f, -45.0f) * kChaseAhead;
        for (int k = 0; k < 10; ++k) {
            const glm::vec3 p = t + RotateAboutY(f, 10.0f * k) * kChaseAhead;
            if (!world.IsHole(p.x, p.z)) {
                aim = p;
                break;
            }
        }
    }
    _brain->SteerToward(aim, /*atGroundHeight=*/true);
}

void ChaseAIState::EvaluateTransitions(float deltaTime) {
    _passedTime += deltaTime;
    if (_passedTime >= _brain->CfgChaseDuration) {
        _brain->TransitionToState("Dig");
    }
}

// ---- InHole ----------------------------------------------------------------------------------

void InHoleAIState::EvaluateTransitions(float deltaTime) {
    _randomInputWaited -= deltaTime;
    if (_randomInputWaited > 0.0f || _brain->Player == nullptr) {
        return;
    }
    AIWorld& world = *_brain->World;
    // Y is read back and kept, as just x and z are drawn; the result is not scaled to unit length.
    glm::vec3 dir = _brain->Player->MoveDir();
    dir.x = world.RangeFloat(-1.0f, 1.0f);
    dir.z = world.RangeFloat(-1.0f, 1.0f);
    _brain->Player->SetMoveDir(dir);
    _randomInputWaited = world.RangeFloat(1.0f, 3.0f);
}

}  // namespace game
