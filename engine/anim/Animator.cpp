// Animator: parameters, transitions with cross-fades, and the pose written into named parts.
#include "engine/anim/Animator.h"

#include <glm/trigonometric.hpp>

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/scene/GameObject.h"

namespace engine::anim {

namespace {

// Runs a state machine over the controller's clips and poses the object's parts. Setters only
// store parameter values; the work happens in Evaluate, which Prepare calls when a render pass can
// see the object. Evaluate advances the clocks, takes transitions, sums the offsets of the current
// and the fading state, and writes them on top of each part's rest pose. SetController must come
// first, since parameters, part indices and the start state are derived from it.
constexpr float kMaxStepSeconds = 0.25f;
// Bounds the chain in TakeTransitions: two transitions that lead into each other and whose
// conditions both hold would otherwise loop forever.
constexpr int kMaxTransitionsPerEvaluate = 4;

// Searches depth first and tests the root itself, so of several parts with the same name the first
// one on that path wins. Returns null when there is none.
Transform* FindPart(Transform& root, const std::string& name) {
    if (root.GetGameObject().Name() == name) {
        return &root;
    }
    for (Transform* child : root.Children()) {
        if (Transform* found = FindPart(*child, name)) {
            return found;
        }
    }
    return nullptr;
}

}  // namespace

void Animator::SetController(ControllerHandle controller) {
    // All state tied to the old controller is dropped before the null test, so a null controller
    // leaves the animator idle: setters do nothing and Evaluate returns at once.
    _controller = std::move(controller);
    _values.clear();
    _partNames.clear();
    _channelPart.clear();
    _parts.clear();
    _partsBound = false;
    _state = -1;
    _previousState = -1;
    _stateTime = 0.0f;
    _fadeSeconds = 0.0f;
    _lastTime = -1.0;
    if (!_controller) {
        return;
    }
    for (const ParameterDesc& p : _controller->Parameters) {
        // Triggers start unset whatever default they were given. Values keep the order of
        // Parameters, which lets conditions index them directly.
        _values.push_back({p.Type == ParameterType::Trigger ? 0.0f : p.Default, 0.0});
    }
    for (const AnimationClip& clip : _controller->Clips) {
        std::vector<int> parts;
        for (const AnimationChannel& ch : clip.Channels) {
            // Each distinct part name gets one index, and each channel stores that index. Channels
            // on Arm, Leg, Arm give 0, 1, 0, so no names are compared while posing. The indices
            // are shared by all clips.
            auto it = std::find(_partNames.begin(), _partNames.end(), ch.Part);
            if (it == _partNames.end()) {
                _partNames.push_back(ch.Part);
                it = _partNames.end() - 1;
            }
            parts.push_back(static_cast<int>(it - _partNames.begin()));
        }
        _channelPart.push_back(std::move(parts));
    }
    _state = _controller->DefaultState;
}

const std::string& Animator::CurrentStateName() const {
    static const std::string kNone;
    return _controller && _state >= 0 ? _controller->States[_state].Name : kNone;
}

// Returns -1 for an unknown name or without a controller; the setters then do nothing and the
// getters return false or 0.
int Animator::ParameterOf(std::string_view name) const {
    if (!_controller) {
        return -1;
    }
    const auto& params = _controller->Parameters;
    for (std::size_t i = 0; i < params.size(); ++i) {
        if (params[i].Name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

double Animator::Now() const {
    const Engine* engine = Engine::Current();
    return engine != nullptr ? engine->GetTime().Time : 0.0;
}

void Animator::SetTrigger(std::string_view name) {
    if (const int i = ParameterOf(name); i >= 0) {
        // The time is stored with the value so that Evaluate can let an unused trigger expire.
        _values[i] = {1.0f, Now()};
    }
}

void Animator::ResetTrigger(std::string_view name) {
    if (const int i = ParameterOf(name); i >= 0) {
        _values[i].Number = 0.0f;
    }
}

void Animator::SetBool(std::string_view name, bool value) {
    if (const int i = ParameterOf(name); i >= 0) {
        _values[i].Number = value ? 1.0f : 0.0f;
    }
}

void Animator::SetFloat(std::string_view name, float value) {
    if (const int i = ParameterOf(name); i >= 0) {
        _values[i].Number = value;
    }
}

bool Animator::GetBool(std::string_view name) const {
    const int i = ParameterOf(name);
    return i >= 0 && _values[i].Number != 0.0f;
}

float Animator::GetFloat(std::string_view name) const {
    const int i = ParameterOf(name);
    return i >= 0 ? _values[i].Number : 0.0f;
}

bool Animator::IsTriggerSet(std::string_view name) const {
    return GetBool(name);
}

// All conditions must hold, and an empty list holds at once. An empty From list matches every
// state.
bool Animator::Holds(const TransitionDesc& t) const {
    bool anyState = t.From.empty();
    if (!anyState && std::find(t.From.begin(), t.From.end(), _state) == t.From.end()) {
        return false;
    }
    bool triggered = false;
    for (const Condition& c : t.Conditions) {
        const float v = _values[c.Parameter].Number;
        bool ok = false;
        switch (c.Op) {
            case ConditionOp::IsSet:
                ok = v != 0.0f;
                // Notes that a trigger is involved. A trigger is used up when the transition is
                // taken, so it may restart the current state without repeating on the next frame.
                triggered = true;
                break;
            case ConditionOp::IsTrue:
                ok = v != 0.0f;
                break;
            case ConditionOp::IsFalse:
                ok = v == 0.0f;
                break;
            case ConditionOp::Greater:
                ok = v > c.Value;
                break;
            case ConditionOp::Less:
                ok = v < c.Value;
                break;
            case ConditionOp::Equals:
                // The tolerance lets a float match a whole number: 2.995 counts as 3.
                ok = std::abs(v - c.Value) < 0.01f;
                break;
        }
        if (!ok) {
            return false;
        }
    }
    // From any state a held condition would restart the state it leads to on every frame.
    if (anyState && t.To == _state && !triggered) {
        return false;
    }
    if (t.ExitTime > 0.0f) {
        const StateDesc& s = _controller->States[_state];
        const float length = s.Clip >= 0 ? _controller->Clips[s.Clip].Length : 1.0f;
        // ExitTime is a fraction of the clip length: 0.8 on a 2 second clip waits for state time
        // 1.6. A state without a clip counts as 1 second long.
        if (_stateTime < t.ExitTime * length) {
            return false;
        }
    }
    return true;
}

void Animator::TakeTransitions() {
    for (int round = 0; round < kMaxTransitionsPerEvaluate; ++round) {
        const TransitionDesc* taken = nullptr;
        // The first transition in list order that holds is taken, so the order in the controller
        // is the priority.
        for (const TransitionDesc& t : _controller->Transitions) {
            if (Holds(t)) {
                taken = &t;
                break;
            }
        }
        if (taken == nullptr) {
            return;
        }
        for (const Condition& c : taken->Conditions) {
            if (c.Op == ConditionOp::IsSet) {
                // Uses up the triggers of the taken transition only, so the next round cannot fire
                // on them again.
                _values[c.Parameter].Number = 0.0f;
            }
        }
        // Only one outgoing state is kept. If Idle goes to Run and Run to Jump in one call, the
        // fade is from Run at time 0 to Jump.
        _previousState = _state;
        _previousStateTime = _stateTime;
        _state = taken->To;
        _stateTime = 0.0f;
        _fadeSeconds = taken->FadeSeconds;
        _fadeElapsed = 0.0f;
    }
}

void Animator::BindParts() {
    _parts.assign(_partNames.size(), Part{});
    Transform& root = GetTransform();
    for (std::size_t i = 0; i < _partNames.size(); ++i) {
        Transform* t = _partNames[i].empty() ? &root : FindPart(root, _partNames[i]);
        if (t == nullptr) {
            continue;  // this model has no such part
        }
        Part& p = _parts[i];
        p.Node = &t->GetGameObject();
        // The rest pose is whatever the transforms hold now, so this has to run before the first
        // pose is written. Later offsets are all relative to it.
        p.RestPosition = t->LocalPosition();
        p.RestRotation = t->LocalRotation();
        p.RestScale = t->LocalScale();
        p.Bound = true;
    }
    _partsBound = true;
}

void Animator::AddClipOffsets(int state, float stateTime, float weight,
                              std::vector<PartOffset>& out) {
    const StateDesc& s = _controller->States[state];
    if (s.Clip < 0) {
        return;
    }
    const AnimationClip& clip = _controller->Clips[s.Clip];
    // Only key channels wrap: with length 2, state time 5 reads the keys at 1. Waves and spins get
    // the unwrapped time, so they do not jump at the clip's end.
    const float keyTime = s.Loop ? std::fmod(stateTime, clip.Length) : stateTime;
    const std::vector<int>& parts = _channelPart[s.Clip];
    for (std::size_t c = 0; c < clip.Channels.size(); ++c) {
        const AnimationChannel& ch = clip.Channels[c];
        const float t = ch.Shape == ChannelShape::Keys ? keyTime : stateTime;
        const float v = ch.Evaluate(t);
        PartOffset& o = out[parts[c]];
        switch (ch.Property) {
            case ChannelProperty::Position:
                o.Position[ch.Axis] += v * weight;
                break;
            case ChannelProperty::Rotation:
                o.Rotation[ch.Axis] += v * weight;
                break;
            case ChannelProperty::Scale:
                // Factors blend toward 1 as their weight fades.
                o.Scale[ch.Axis] *= 1.0f + (v - 1.0f) * weight;
                break;
        }
    }
}

void Animator::Evaluate(double time) {
    if (!_controller || _state < 0) {
        return;
    }
    // The first call after SetController has no earlier time and advances by 0. Later steps are
    // held between 0 and 0.25 seconds, so an object unseen for 10 seconds goes on from nearly
    // where it stopped.
    const float dt =
        _lastTime < 0.0
            ? 0.0f
            : static_cast<float>(std::clamp(time - _lastTime, 0.0, double(kMaxStepSeconds)));
    _lastTime = time;
    // Expiry comes before the transitions, so a trigger set while the object was out of view
    // cannot fire long afterwards. The age compares Now() with the time passed in, so both must
    // use the same clock.
    for (std::size_t i = 0; i < _values.size(); ++i) {
        if (_controller->Parameters[i].Type == ParameterType::Trigger && _values[i].Number != 0 &&
            time - _values[i].SetAt > TriggerLifeSeconds) {
            _values[i].Number = 0.0f;
        }
    }
    _stateTime += dt * _controller->States[_state].Speed;
    if (_previousState >= 0) {
        _previousStateTime += dt * _controller->States[_previousState].Speed;
    }
    _fadeElapsed += dt;
    TakeTransitions();

    if (!_partsBound) {
        BindParts();
    }
    _offsets.assign(_parts.size(), PartOffset{});
    // The weights of the two states add up to 1. With a 0.2 second fade, 0.05 seconds in, the new
    // state has 0.25 and the old one 0.75. A fade time of 0 switches at once.
    const float w = _fadeSeconds > 0.0f ? std::min(_fadeElapsed / _fadeSeconds, 1.0f) : 1.0f;
    AddClipOffsets(_state, _stateTime, w, _offsets);
    if (w < 1.0f && _previousState >= 0) {
        AddClipOffsets(_previousState, _previousStateTime, 1.0f - w, _offsets);
    }
    for (std::size_t i = 0; i < _parts.size(); ++i) {
        const Part& p = _parts[i];
        GameObject* node = p.Bound ? p.Node.Get() : nullptr;
        if (node == nullptr) {
            continue;
        }
        const PartOffset& o = _offsets[i];
        Transform& t = node->GetTransform();
        // Written from the stored rest values, not from the current transform, so offsets do not
        // pile up from frame to frame.
        t.SetLocalPosition(p.RestPosition + o.Position);
        t.SetLocalRotation(p.RestRotation * glm::quat(glm::radians(o.Rotation)));
        t.SetLocalScale(p.RestScale * o.Scale);
    }
}

void Animator::Prepare(const render::FrameView& frame,
                       const std::vector<render::PassView>& passes) {
    if (!_controller) {
        return;
    }
    const Transform& t = GetTransform();
    const glm::vec3 scale = t.LossyScale();
    const float radius =
        CullRadius * std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)});
    const glm::vec3 center = t.Position();
    for (const render::PassView& pass : passes) {
        if (pass.Sees(GetGameObject().Layer()) && pass.View.IntersectsSphere(center, radius)) {
            Evaluate(frame.Time);
            // One visible pass is enough: the pose is shared by all passes and is evaluated once
            // per call.
            return;
        }
    }
}

}  // namespace engine::anim
