// Controller data: parsing with per-entry errors, and the loaded-once cache by path.
//
// Authored form (all keys optional except States):
//   "Parameters":  {"WillFall": "Trigger", "IsInHole": "Bool", "IdleIndex": "Float"}
//   "DefaultState": "Idle"
//   "States":      [{"Name": "Idle", "Clip": "Idle", "Speed": 1, "Loop": true}]
//   "Transitions": [{"From": "Any" | "Idle" | ["A", "B"], "To": "Dig",
//                    "When": ["IsDigging", "!IsInHole", "IdleIndex == 2", "WillFall"],
//                    "ExitTime": 1.0, "Fade": 0.15}]
//   "Clips":       {"Idle": {"Length": 1.2, "Channels": [
//                    {"Part": "Body", "Channel": "Position.y", "Sine": [0.03, 1.5, 0.25]},
//                    {"Part": "Tool", "Channel": "Rotation.z", "Spin": 720},
//                    {"Channel": "Scale.y", "Keys": [[0, 1], [0.1, 0.6], [0.35, 1]]}]}}
// A "Sine" is [amplitude, frequency, phase]; "Offset" adds a constant (scale channels start
// from 1).
#include "engine/anim/AnimatorController.h"

#include <nlohmann/json.hpp>

#include <map>
#include <mutex>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/resources/FieldReader.h"
#include "engine/resources/Resources.h"

namespace engine::anim {

// Turns a controller's JSON into an AnimatorController whose cross references are vector indices,
// and keeps one result per path. LoadController checks the cache, reads the text and hands it to
// ParseController, which fills parameters and clips first, then states, then transitions, because
// each later section looks up names in the earlier ones. Those lookups are linear, return the
// first match and give -1 for an unknown name. Since the indices are positions, the vectors must
// not be reordered once something refers to them. Entries that fail to parse are left out, while a
// controller without states becomes null.
int AnimatorController::ParameterIndex(const std::string& name) const {
    for (std::size_t i = 0; i < Parameters.size(); ++i) {
        if (Parameters[i].Name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Indices count the states that were kept, not their positions in the JSON, since rejected entries
// are never pushed. If two states share a name, the first one is found, so transitions and
// DefaultState cannot reach the second by name.
int AnimatorController::StateIndex(const std::string& name) const {
    for (std::size_t i = 0; i < States.size(); ++i) {
        if (States[i].Name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

namespace {

// Adds the controller's own value forms to the field reader. Its parse methods return false when
// the caller must drop the entry; the out argument may then be half filled and must not be used.
class Reader : public FieldReader {
public:
    using FieldReader::FieldReader;

    // Returns the value instead of writing through a reference, so callers can use it inside an
    // expression. This overload hides the base one of the same name, so the qualified call is
    // needed: an unqualified call with these arguments would pick this method again and recurse
    // without end.
    float Number(const nlohmann::json& o, const char* key, float fallback,
                 const std::string& where) {
        float value = fallback;
        FieldReader::Number(o, key, value, where);
        return value;
    }

    bool ParseChannel(const nlohmann::json& c, AnimationChannel& out, const std::string& where) {
        if (!c.is_object()) {
            Error(where, "expected an object");
            return false;
        }
        if (const auto part = c.find("Part"); part != c.end()) {
            if (!part->is_string()) {
                Error(where + ".Part", "expected a part name");
                return false;
            }
            out.Part = part->get<std::string>();
            // "Root" and a missing Part both end up as an empty part name, so later code has a
            // single spelling to test for.
            if (out.Part == "Root") {
                out.Part.clear();
            }
        }
        const auto channel = c.find("Channel");
        if (channel == c.end() || !channel->is_string()) {
            Error(where + ".Channel", "expected \"Position.x\" and the like");
            return false;
        }
        const std::string text = channel->get<std::string>();
        const auto dot = text.find('.');
        // Without a dot, substr(0, npos) yields the whole text and the axis stays empty, so
        // "Position" alone passes the property test and is then rejected by the axis test.
        // "Position.y" splits into "Position" and "y".
        const std::string prop = text.substr(0, dot);
        const std::string axis = dot == std::string::npos ? "" : text.substr(dot + 1);
        if (prop == "Position") {
            out.Property = ChannelProperty::Position;
        } else if (prop == "Rotation") {
            out.Property = ChannelProperty::Rotation;
        } else if (prop == "Scale") {
            out.Property = ChannelProperty::Scale;
        } else {
            Error(where + ".Channel", "unknown property \"" + prop + "\"");
            return false;
        }
        if (axis == "x") {
            out.Axis = 0;
        } else if (axis == "y") {
            out.Axis = 1;
        } else if (axis == "z") {
            out.Axis = 2;
        } else {
            Error(where + ".Channel", "axis must be x, y or z, found \"" + axis + "\"");
            return false;
        }
        // Read after the property is known, because the default depends on it: a scale channel
        // without an Offset must start from 1, or the part would shrink to nothing, while
        // positions and rotations start from 0.
        out.Offset =
            Number(c, "Offset", out.Property == ChannelProperty::Scale ? 1.0f : 0.0f, where);
        // The first of Sine, Spin and Keys that is present decides the shape, and the others are
        // ignored without an error. A channel with none of them is still accepted: it keeps the
        // default Shape and carries its Offset.
        if (const auto sine = c.find("Sine"); sine != c.end()) {
            if (!sine->is_array() || sine->empty() || sine->size() > 3) {
                Error(where + ".Sine", "expected [amplitude, frequency, phase]");
                return false;
            }
            for (const auto& v : *sine) {
                if (!v.is_number()) {
                    Error(where + ".Sine", "expected numbers");
                    return false;
                }
            }
            out.Shape = ChannelShape::Sine;
            out.Amplitude = (*sine)[0].get<float>();
            // Frequency and phase may be left off the end: [0.03] reads as amplitude 0.03,
            // frequency 1, phase 0. The size check above guarantees that element 0 exists.
            out.Frequency = sine->size() > 1 ? (*sine)[1].get<float>() : 1.0f;
            out.Phase = sine->size() > 2 ? (*sine)[2].get<float>() : 0.0f;
        } else if (const auto spin = c.find("Spin"); spin != c.end()) {
            if (!spin->is_number()) {
                Error(where + ".Spin", "expected a rate per second");
                return false;
            }
            out.Shape = ChannelShape::Spin;
            out.Rate = spin->get<float>();
        } else if (const auto keys = c.find("Keys"); keys != c.end()) {
            if (!keys->is_array() || keys->empty()) {
                Error(where + ".Keys", "expected [[time, value], ...]");
                return false;
            }
            // Starts below any sensible time so the first key passes, even with a negative time.
            // Equal times pass as well, which lets two keys at one time form a step; only a
            // decrease rejects the channel.
            float last = -1e30f;
            for (const auto& k : *keys) {
                if (!k.is_array() || k.size() != 2 || !k[0].is_number() || !k[1].is_number()) {
                    Error(where + ".Keys", "expected [time, value] pairs, found " + k.dump());
                    return false;
                }
                const glm::vec2 key(k[0].get<float>(), k[1].get<float>());
                if (key.x < last) {
                    Error(where + ".Keys", "times must not go back");
                    return false;
                }
                last = key.x;
                out.Keys.push_back(key);
            }
            out.Shape = ChannelShape::Keys;
        }
        return true;
    }

    // Resolves one condition text against the parameters, which must already be in ctl.
    // "!IsInHole" gives the name IsInHole with no operator and becomes IsFalse on a Bool;
    // "IdleIndex == 2" gives a name, an operator and the number 2 and becomes Equals on a Float.
    bool ParseCondition(const nlohmann::json& c, const AnimatorController& ctl, Condition& out,
                        const std::string& where) {
        if (!c.is_string()) {
            Error(where, "expected a condition text, found " + c.dump());
            return false;
        }
        std::string text = c.get<std::string>();
        bool negated = false;
        if (!text.empty() && text[0] == '!') {
            negated = true;
            text = text.substr(1);
        }
        // Splitting relies on white space, so the operator must stand apart: "IdleIndex==2" is
        // read as one long name and fails as an unknown parameter. Parameter names with spaces
        // cannot be used in conditions for the same reason.
        std::istringstream in(text);
        std::string name;
        std::string op;
        float value = 0.0f;
        in >> name >> op;
        const int index = ctl.ParameterIndex(name);
        if (index < 0) {
            Error(where, "unknown parameter \"" + name + "\"");
            return false;
        }
        out.Parameter = index;
        const ParameterType type = ctl.Parameters[index].Type;
        if (op.empty()) {
            // A bare name only makes sense for Bools and Triggers. A Float has no truth value
            // here, and a negated Trigger is refused because ConditionOp has no "not set" test to
            // map it to.
            if (type == ParameterType::Float || (negated && type == ParameterType::Trigger)) {
                Error(where, "\"" + text + "\" needs a comparison");
                return false;
            }
            out.Op = type == ParameterType::Trigger ? ConditionOp::IsSet
                     : negated                      ? ConditionOp::IsFalse
                                                    : ConditionOp::IsTrue;
            return true;
        }
        // An operator needs a Float parameter, a readable number after it and no leading "!". The
        // extraction runs first, so "IdleIndex >" fails here as well.
        if (!(in >> value) || type != ParameterType::Float || negated) {
            Error(where, "\"" + c.get<std::string>() + "\" is not \"float-name > number\"");
            return false;
        }
        out.Value = value;
        if (op == ">") {
            out.Op = ConditionOp::Greater;
        } else if (op == "<") {
            out.Op = ConditionOp::Less;
        } else if (op == "==") {
            out.Op = ConditionOp::Equals;
        } else {
            Error(where, "unknown comparison \"" + op + "\"");
            return false;
        }
        return true;
    }

    // Accepts a single state name or a list of them and appends their indices to out. The plain
    // string "Any" succeeds and leaves out empty, which is how TransitionDesc spells "any state";
    // inside a list, "Any" is looked up like an ordinary state name.
    bool StateList(const nlohmann::json& v, const AnimatorController& ctl, std::vector<int>& out,
                   const std::string& where) {
        if (v.is_string() && v.get<std::string>() == "Any") {
            return true;
        }
        // Wraps a lone value in a one-element array so that both authored forms run through the
        // same loop.
        const nlohmann::json list = v.is_array() ? v : nlohmann::json::array({v});
        for (const auto& s : list) {
            const int index = s.is_string() ? ctl.StateIndex(s.get<std::string>()) : -1;
            if (index < 0) {
                Error(where, "unknown state " + s.dump());
                return false;
            }
            out.push_back(index);
        }
        // An empty list must not count as success, because an empty From would turn the transition
        // into one that leaves every state.
        return !out.empty();
    }
};

}  // namespace

ControllerHandle ParseController(const nlohmann::json& values, const std::string& name,
                                 std::vector<std::string>& errors) {
    Reader r(name, errors);
    if (!values.is_object()) {
        r.Error("top", "expected a JSON object");
        return nullptr;
    }
    auto ctl = std::make_shared<AnimatorController>();
    ctl->Name = name;
    if (const auto params = values.find("Parameters"); params != values.end()) {
        if (!params->is_object()) {
            r.Error("Parameters", "expected {\"Name\": \"Trigger\" | \"Bool\" | \"Float\"}");
        } else {
            // items() walks the keys in the JSON object's own order, and that order fixes the
            // parameter indices. Rejected entries take no index.
            for (const auto& [key, type] : params->items()) {
                ParameterDesc p;
                p.Name = key;
                const std::string t = type.is_string() ? type.get<std::string>() : "";
                if (t == "Trigger") {
                    p.Type = ParameterType::Trigger;
                } else if (t == "Bool") {
                    p.Type = ParameterType::Bool;
                } else if (t == "Float") {
                    p.Type = ParameterType::Float;
                } else {
                    r.Error("Parameters." + key, "unknown type " + type.dump());
                    continue;
                }
                ctl->Parameters.push_back(p);
            }
        }
    }
    if (const auto clips = values.find("Clips"); clips != values.end() && clips->is_object()) {
        for (const auto& [key, clip] : clips->items()) {
            const std::string where = "Clips." + key;
            if (!clip.is_object()) {
                r.Error(where, "expected an object");
                continue;
            }
            AnimationClip c;
            c.Name = key;
            c.Length = r.Number(clip, "Length", 1.0f, where);
            // Written as a negated comparison so that NaN is caught together with zero and
            // negative lengths.
            if (!(c.Length > 0.0f)) {
                r.Error(where + ".Length", "must be positive; using 1");
                c.Length = 1.0f;
            }
            if (const auto channels = clip.find("Channels");
                channels != clip.end() && channels->is_array()) {
                for (std::size_t i = 0; i < channels->size(); ++i) {
                    AnimationChannel ch;
                    // A broken channel is dropped alone; the clip keeps its other channels.
                    if (r.ParseChannel((*channels)[i], ch,
                                       where + ".Channels[" + std::to_string(i) + "]")) {
                        c.Channels.push_back(std::move(ch));
                    }
                }
            }
            ctl->Clips.push_back(std::move(c));
        }
    }
    const auto states = values.find("States");
    if (states == values.end() || !states->is_array() || states->empty()) {
        r.Error("States", "expected a list of states");
        return nullptr;
    }
    for (std::size_t i = 0; i < states->size(); ++i) {
        const auto& s = (*states)[i];
        const std::string where = "States[" + std::to_string(i) + "]";
        // The lookup happens only on an object; for anything else the end iterator stands in, and
        // the is_object test that follows short-circuits before the iterator is used.
        const auto stateName = s.is_object() ? s.find("Name") : s.end();
        if (!s.is_object() || stateName == s.end() || !stateName->is_string()) {
            r.Error(where, "expected {\"Name\": ...}");
            continue;
        }
        StateDesc st;
        st.Name = stateName->get<std::string>();
        if (const auto clip = s.find("Clip"); clip != s.end()) {
            // Clip stays -1 unless a name matches. The state is kept even then, so transitions
            // that name it still resolve and only its motion is missing.
            for (std::size_t c = 0; c < ctl->Clips.size(); ++c) {
                if (clip->is_string() && ctl->Clips[c].Name == clip->get<std::string>()) {
                    st.Clip = static_cast<int>(c);
                }
            }
            if (st.Clip < 0) {
                r.Error(where + ".Clip", "unknown clip " + clip->dump() + "; the state rests");
            }
        }
        st.Speed = r.Number(s, "Speed", 1.0f, where);
        if (const auto loop = s.find("Loop"); loop != s.end() && loop->is_boolean()) {
            st.Loop = loop->get<bool>();
        }
        ctl->States.push_back(std::move(st));
    }
    // The list can be non-empty and still yield nothing when every entry was rejected. Returning
    // here ensures that DefaultState, which starts at 0, points at a real state.
    if (ctl->States.empty()) {
        return nullptr;
    }
    if (const auto def = values.find("DefaultState"); def != values.end()) {
        const int index = def->is_string() ? ctl->StateIndex(def->get<std::string>()) : -1;
        if (index < 0) {
            r.Error("DefaultState", "unknown state " + def->dump() + "; using the first");
        } else {
            ctl->DefaultState = index;
        }
    }
    if (const auto transitions = values.find("Transitions");
        transitions != values.end() && transitions->is_array()) {
        for (std::size_t i = 0; i < transitions->size(); ++i) {
            const auto& t = (*transitions)[i];
            const std::string where = "Transitions[" + std::to_string(i) + "]";
            if (!t.is_object()) {
                r.Error(where, "expected an object");
                continue;
            }
            TransitionDesc tr;
            const auto from = t.find("From");
            const auto to = t.find("To");
            // One unknown source state drops the whole transition, not just that name. tr.From may
            // hold the indices found before the failure, but tr is discarded.
            if (from == t.end() || !r.StateList(*from, *ctl, tr.From, where + ".From")) {
                continue;
            }
            std::vector<int> target;
            // "Any" is caught before StateList, which would accept it and return no index. A
            // transition needs one definite target, so a list of two states is refused further
            // down, while a list with one name is allowed.
            if (to == t.end() || (to->is_string() && to->get<std::string>() == "Any")) {
                r.Error(where + ".To", "expected one state");
                continue;
            }
            if (!r.StateList(*to, *ctl, target, where + ".To")) {
                continue;
            }
            if (target.size() != 1) {
                r.Error(where + ".To", "expected one state");
                continue;
            }
            tr.To = target.front();
            bool ok = true;
            if (const auto when = t.find("When"); when != t.end()) {
                const nlohmann::json list =
                    when->is_array() ? *when : nlohmann::json::array({*when});
                for (const auto& c : list) {
                    Condition cond;
                    // After the first bad condition the rest are not parsed, so each transition
                    // reports at most one condition error. The placeholder pushed for a failed
                    // condition does no harm, because ok then keeps the transition out. Dropping
                    // only the condition would let the transition fire more easily than authored.
                    ok = ok && r.ParseCondition(c, *ctl, cond, where + ".When");
                    tr.Conditions.push_back(cond);
                }
            }
            tr.ExitTime = r.Number(t, "ExitTime", 0.0f, where);
            // A negative fade is raised to 0, an immediate switch; 0.1 seconds applies when the
            // key is absent.
            tr.FadeSeconds = std::max(0.0f, r.Number(t, "Fade", 0.1f, where));
            if (ok) {
                ctl->Transitions.push_back(std::move(tr));
            }
        }
    }
    return ctl;
}

namespace {

struct ControllerCache {
    // Guards Loaded, including during the load itself.
    std::mutex Mutex;
    std::map<std::string, ControllerHandle> Loaded;  // null: missing or broken, logged once
};

ControllerCache& Cache() {
    // Built on first use, which C++ makes thread-safe, so callers in other static initialisers do
    // not depend on the order of initialisation.
    static ControllerCache cache;
    return cache;
}

}  // namespace

ControllerHandle LoadController(const std::string& path) {
    if (path.empty()) {
        return nullptr;
    }
    ControllerCache& cache = Cache();
    // Held through reading and parsing, so two threads asking for the same path load it once. The
    // mutex is not recursive: nothing called from here may come back into LoadController or
    // ClearControllerCache.
    std::lock_guard lock(cache.Mutex);
    if (const auto it = cache.Loaded.find(path); it != cache.Loaded.end()) {
        return it->second;
    }
    ControllerHandle result;
    const auto text = Resources::LoadText(path);
    if (!text) {
        Log().error("animation controller {} is missing; models using it stay in their rest pose",
                    path);
    } else {
        // With exceptions turned off, malformed text gives a discarded value that is not an
        // object, so ParseController reports it as a "top" error and returns null.
        const auto values = nlohmann::json::parse(*text, nullptr, false);
        std::vector<std::string> errors;
        result = ParseController(values, path, errors);
        for (const std::string& e : errors) {
            Log().error("animation controller {}", e);
        }
    }
    // Null is stored too, so a missing or broken file is neither read nor logged again until the
    // cache is cleared.
    cache.Loaded[path] = result;
    return result;
}

void ClearControllerCache() {
    ControllerCache& cache = Cache();
    std::lock_guard lock(cache.Mutex);
    // Drops only the cache's references. Animators that still hold a handle keep their controller
    // alive, and a later load of the same path creates a separate object.
    cache.Loaded.clear();
}

}  // namespace engine::anim
