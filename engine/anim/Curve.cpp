// Hermite evaluation of keyframed curves and their authored form.
#include "engine/anim/Curve.h"

#include <algorithm>
#include <cmath>

namespace engine {

// Stores keyframes in time order and blends between neighbours with cubic Hermite polynomials. The
// constructor sorts, which Evaluate relies on for its binary search; keys sharing a time keep
// their given order. FromJson builds a curve through that constructor and then fills in tangents
// for keys authored without them.
AnimationCurve::AnimationCurve(std::vector<CurveKey> keys) : _keys(std::move(keys)) {
    std::stable_sort(_keys.begin(), _keys.end(),
                     [](const CurveKey& a, const CurveKey& b) { return a.Time < b.Time; });
}

// An empty curve gives 0, and times outside the keys hold the nearest end value instead of
// extrapolating.
float AnimationCurve::Evaluate(float time) const {
    if (_keys.empty()) {
        return 0.0f;
    }
    if (!(time > _keys.front().Time)) {  // also NaN
        return _keys.front().Value;
    }
    if (time >= _keys.back().Time) {
        return _keys.back().Value;
    }
    // Finds the first key later than time. The two range checks above ensure it is neither the
    // first key nor the end, so next - 1 is valid.
    const auto next = std::upper_bound(_keys.begin(), _keys.end(), time,
                                       [](float t, const CurveKey& k) { return t < k.Time; });
    const CurveKey& b = *next;
    const CurveKey& a = *(next - 1);
    const float span = b.Time - a.Time;
    if (!(span > 0.0f)) {
        return b.Value;
    }
    const float t = (time - a.Time) / span;
    const float t2 = t * t;
    const float t3 = t2 * t;
    const float h00 = 2.0f * t3 - 3.0f * t2 + 1.0f;
    const float h10 = t3 - 2.0f * t2 + t;
    const float h01 = -2.0f * t3 + 3.0f * t2;
    const float h11 = t3 - t2;
    // Tangents are slopes per unit of time, while t runs from 0 to 1, hence the factor span. From
    // value 0 to value 1 with flat tangents, t = 0.25 gives h01 = 0.15625.
    return h00 * a.Value + h10 * span * a.OutTangent + h01 * b.Value + h11 * span * b.InTangent;
}

// On failure, error is set and curve is left untouched, since keys gather in a local list first.
// An empty array succeeds.
bool AnimationCurve::FromJson(const nlohmann::json& json, AnimationCurve& curve,
                              std::string& error) {
    if (!json.is_array()) {
        error = "a curve is a list of keys";
        return false;
    }
    std::vector<CurveKey> keys;
    std::vector<bool> smooth;
    for (std::size_t i = 0; i < json.size(); ++i) {
        const nlohmann::json& k = json[i];
        const bool ok = k.is_array() && (k.size() == 2 || k.size() == 4) &&
                        std::all_of(k.begin(), k.end(), [](const nlohmann::json& v) {
                            return v.is_number() && std::isfinite(v.get<double>());
                        });
        if (!ok) {
            error = "key " + std::to_string(i) + " is not [time, value] or [time, value, in, out]";
            return false;
        }
        CurveKey key;
        key.Time = k[0].get<float>();
        key.Value = k[1].get<float>();
        if (k.size() == 4) {
            key.InTangent = k[2].get<float>();
            key.OutTangent = k[3].get<float>();
        }
        keys.push_back(key);
        smooth.push_back(k.size() == 2);
    }
    curve = AnimationCurve(keys);
    // Smooth tangents need the sorted neighbours; sorting is stable, so authored order of the
    // `smooth` flags matches when times were already in order, as authored curves are.
    std::vector<CurveKey>& sorted = curve._keys;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        if (!smooth[i]) {
            continue;
        }
        // Clamping at the ends keeps the neighbours in range, even for a single key. Between (0,
        // 0) and (2, 3), a middle key gets slope 1.5; neighbours at the same time give 0 instead
        // of a division by zero.
        const CurveKey& prev = sorted[i == 0 ? 0 : i - 1];
        const CurveKey& next = sorted[i + 1 < sorted.size() ? i + 1 : i];
        const float dt = next.Time - prev.Time;
        const float slope = dt > 0.0f ? (next.Value - prev.Value) / dt : 0.0f;
        // The first and last keys rest flat, so a press starts and ends without a jolt.
        const bool end = i == 0 || i + 1 == sorted.size();
        sorted[i].InTangent = sorted[i].OutTangent = end ? 0.0f : slope;
    }
    return true;
}

}  // namespace engine
