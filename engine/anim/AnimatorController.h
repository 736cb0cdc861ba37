// An animation controller as authored data ("Anims/DiggerBattle"): parameters (triggers, bools,
// floats), states that play clips, and transitions between them on conditions, after an exit
// time, with a cross-fade. Shared, read-only, by every animator that uses it.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimationClip.h"

namespace engine::anim {

enum class ParameterType { Trigger, Bool, Float };

struct ParameterDesc {
    std::string Name;
    ParameterType Type = ParameterType::Bool;
    float Default = 0.0f;  // bools: 0 or 1
};

enum class ConditionOp {
    IsSet,    // a trigger that is set (and is consumed when the transition fires)
    IsTrue,   // bool
    IsFalse,  // bool
    Greater,  // float
    Less,     // float
    Equals,   // float, within 0.01
};

struct Condition {
    int Parameter = -1;  // index into Parameters
    ConditionOp Op = ConditionOp::IsSet;
    float Value = 0.0f;
};

struct StateDesc {
    std::string Name;
    int Clip = -1;  // index into Clips; none: the rest pose
    float Speed = 1.0f;
    bool Loop = true;
};

struct TransitionDesc {
    // Source states; empty means any state (but never into the state already playing unless
    // a trigger asks for it).
    std::vector<int> From;
    int To = -1;
    std::vector<Condition> Conditions;
    // Fires only once the source state has played this many clip lengths (0: at once).
    float ExitTime = 0.0f;
    float FadeSeconds = 0.1f;
};

struct AnimatorController {
    std::string Name;
    std::vector<ParameterDesc> Parameters;
    std::vector<AnimationClip> Clips;
    std::vector<StateDesc> States;
    std::vector<TransitionDesc> Transitions;  // tried in order; the first that holds fires
    int DefaultState = 0;

    int ParameterIndex(const std::string& name) const;
    int StateIndex(const std::string& name) const;
};

using ControllerHandle = std::shared_ptr<const AnimatorController>;

// Reads a controller. Problems are appended to `errors` (one line each, naming the controller);
// a controller with no usable state answers null, smaller faults drop only what they touch.
ControllerHandle ParseController(const nlohmann::json& values, const std::string& name,
                                 std::vector<std::string>& errors);
// Loads "Anims/..." from the assets once per path; a missing or broken one is logged once and
// answers null (models then keep their rest pose).
ControllerHandle LoadController(const std::string& path);
// Forgets loaded controllers (tests that change the assets root).
void ClearControllerCache();

}  // namespace engine::anim
