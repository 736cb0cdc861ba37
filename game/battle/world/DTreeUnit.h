// A tree on the map: it dies once when it sinks into a hole or topples, spins away, asks for
// its falling sound, credits the owner of the hole beneath it and is removed a moment later.
#pragma once

#include <functional>
#include <string>

#include "engine/scene/Component.h"

namespace game {

class DTreeUnit : public engine::Component {
public:
    static constexpr float SinkY = -0.1f;
    static constexpr float MaxTiltDegrees = 45.0f;
    static constexpr float KillerQueryRadius = 0.2f;

    bool IsFallDown = false;
    int LvId = 1;
    std::string FallDownSoundName = "shudaoxia";
    // Raised just before the tree's object is destroyed, then cleared.
    std::function<void(DTreeUnit&)> DeadHandler;
    bool ShouldAddTorqueWhenDie = true;
    float TorqueWhenDie = 1000.0f;
    float DelayDestroyTime = 0.25f;  // unscaled seconds between death and removal

    // The death sequence; runs at most once.
    void Dead();
    // The owner (>= 0) of the first hole found under the tree, or -1.
    int FindKiller() const;
    // Angle between the tree's up axis and the world's, in degrees (either direction).
    float TiltDegrees() const;

    void FixedUpdate() override;

private:
    bool _deadDone = false;
};

}  // namespace game
