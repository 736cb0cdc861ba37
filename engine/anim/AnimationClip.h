// Procedural animation clips: channels that move one axis of a named model part's position,
// rotation or scale as a wave, a steady spin or a list of keys, read from authored data.
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <string>
#include <vector>

namespace engine::anim {

enum class ChannelProperty { Position, Rotation, Scale };

enum class ChannelShape {
    Constant,  // Offset
    Sine,      // Offset + Amplitude · sin(2π(Frequency · t + Phase))
    Spin,      // Offset + Rate · t
    Keys,      // linear between (time, value) keys, held before the first and after the last
};

struct AnimationChannel {
    std::string Part;  // model part name; empty: the animated object itself
    ChannelProperty Property = ChannelProperty::Position;
    int Axis = 0;  // 0 x, 1 y, 2 z
    ChannelShape Shape = ChannelShape::Constant;
    float Offset = 0.0f;  // scale channels default to 1
    float Amplitude = 0.0f;
    float Frequency = 1.0f;  // cycles per second
    float Phase = 0.0f;      // cycles
    float Rate = 0.0f;       // per second
    std::vector<glm::vec2> Keys;

    // Position offsets in units, rotation offsets in degrees, scale as a factor.
    float Evaluate(float time) const;
};

struct AnimationClip {
    std::string Name;
    float Length = 1.0f;  // seconds; a looping state wraps its key channels at this length
    std::vector<AnimationChannel> Channels;
};

// The pose offsets one part receives: added to its rest position and rotation (degrees, x then
// y then z), multiplied into its rest scale.
struct PartOffset {
    glm::vec3 Position{0.0f};
    glm::vec3 Rotation{0.0f};
    glm::vec3 Scale{1.0f};
};

}  // namespace engine::anim
