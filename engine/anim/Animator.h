// Plays an animation controller on a model: keeps its parameters, runs its state machine and
// writes the pose into the model's named parts. Parameters are set any time at no cost; the
// state machine and the pose advance only in frames where some camera sees the model.
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/core/Handle.h"
#include "engine/render/SceneComponents.h"

namespace engine::anim {

class Animator : public render::SceneDrawer {
public:
    // Replaces the controller; parameters take its defaults and its default state starts.
    void SetController(ControllerHandle controller);
    const ControllerHandle& Controller() const { return _controller; }

    // Names the controller does not have are ignored: a model may be shown with a controller
    // that lacks some of the parameters its owner sets.
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    void SetBool(std::string_view name, bool value);
    void SetFloat(std::string_view name, float value);
    bool GetBool(std::string_view name) const;
    float GetFloat(std::string_view name) const;
    bool IsTriggerSet(std::string_view name) const;

    // Radius around the object that the model reaches (times its scale), for the view test.
    float CullRadius = 2.0f;
    // A trigger nobody consumed within this many seconds is dropped.
    float TriggerLifeSeconds = 2.0f;

    // The state playing now ("" without a controller).
    const std::string& CurrentStateName() const;
    // Seconds the current state has played.
    float StateTime() const { return _stateTime; }
    // Runs the state machine up to `time` (scaled seconds; at most a quarter second per call)
    // and poses the parts. Drawing calls it; tests may too.
    void Evaluate(double time);

    void Prepare(const render::FrameView& frame,
                 const std::vector<render::PassView>& passes) override;

private:
    struct Part {
        Handle<GameObject> Node;
        glm::vec3 RestPosition{0.0f};
        glm::quat RestRotation{1.0f, 0.0f, 0.0f, 0.0f};
        glm::vec3 RestScale{1.0f};
        bool Bound = false;
    };
    struct Value {
        float Number = 0.0f;  // bools 0/1, trigger 1 while set
        double SetAt = 0.0;   // triggers: when set
    };

    int ParameterOf(std::string_view name) const;
    double Now() const;
    bool Holds(const TransitionDesc& t) const;
    void TakeTransitions();
    void BindParts();
    void AddClipOffsets(int state, float stateTime, float weight, std::vector<PartOffset>& out);

    ControllerHandle _controller;
    std::vector<Value> _values;
    std::vector<std::string> _partNames;         // every part a clip of the controller moves
    std::vector<std::vector<int>> _channelPart;  // per clip, per channel: index into _parts
    std::vector<Part> _parts;
    std::vector<PartOffset> _offsets;  // scratch
    std::vector<PartOffset> _previousOffsets;
    bool _partsBound = false;
    int _state = -1;
    int _previousState = -1;
    float _stateTime = 0.0f;
    float _previousStateTime = 0.0f;
    float _fadeSeconds = 0.0f;
    float _fadeElapsed = 0.0f;
    double _lastTime = -1.0;
};

}  // namespace engine::anim
