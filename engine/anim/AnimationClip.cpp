// Channel evaluation: waves, spins and linear keys.
#include "engine/anim/AnimationClip.h"

#include <cmath>
#include <numbers>

namespace engine::anim {

// Turns a channel and a time into one number, which the caller adds or multiplies into a pose. It
// keeps no state, so any time can be asked for in any order.
float AnimationChannel::Evaluate(float time) const {
    switch (Shape) {
        case ChannelShape::Constant:
            return Offset;
        case ChannelShape::Sine:
            return Offset + Amplitude * std::sin(2.0f * std::numbers::pi_v<float> *
                                                 (Frequency * time + Phase));
        case ChannelShape::Spin:
            // Degrees wrap so long-running spins keep their precision.
            return Property == ChannelProperty::Rotation ? Offset + std::fmod(Rate * time, 360.0f)
                                                         : Offset + Rate * time;
        case ChannelShape::Keys: {
            if (Keys.empty()) {
                return Offset;
            }
            if (time <= Keys.front().x) {
                return Keys.front().y;
            }
            for (std::size_t i = 1; i < Keys.size(); ++i) {
                if (time <= Keys[i].x) {
                    // Earlier keys failed the time test, so a.x < time <= b.x, provided the keys
                    // are in ascending order. With keys (0, 10) and (2, 20), time 0.5 gives t =
                    // 0.25 and the value 12.5.
                    const glm::vec2 a = Keys[i - 1];
                    const glm::vec2 b = Keys[i];
                    const float span = b.x - a.x;
                    const float t = span > 0.0f ? (time - a.x) / span : 1.0f;
                    return a.y + (b.y - a.y) * t;
                }
            }
            return Keys.back().y;
        }
    }
    return Offset;
}

}  // namespace engine::anim
