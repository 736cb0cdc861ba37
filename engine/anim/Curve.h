// A keyframed curve of one value over time with Hermite tangents per key, as authored
// animation curves are (press effects, fades). Outside its keys it holds the end values.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace engine {

struct CurveKey {
    float Time = 0.0f;
    float Value = 0.0f;
    float InTangent = 0.0f;   // slope arriving at the key
    float OutTangent = 0.0f;  // slope leaving it
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    // Keys are sorted by time; keys at the same time keep their order.
    explicit AnimationCurve(std::vector<CurveKey> keys);

    float Evaluate(float time) const;
    const std::vector<CurveKey>& Keys() const { return _keys; }
    std::size_t KeyCount() const { return _keys.size(); }
    // Time of the last key (0 without keys).
    float Length() const { return _keys.empty() ? 0.0f : _keys.back().Time; }

    // [[time, value], ...] or [[time, value, inTangent, outTangent], ...]; keys given without
    // tangents get smooth ones (the slope between their neighbours). False with the reason in
    // `error` for anything else.
    static bool FromJson(const nlohmann::json& json, AnimationCurve& curve, std::string& error);

private:
    std::vector<CurveKey> _keys;
};

}  // namespace engine
