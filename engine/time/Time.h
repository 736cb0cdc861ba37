// Frame and game time of the current engine. Scaled values stop while TimeScale is 0;
// unscaled ones follow the clock (clamped per frame). Seconds, 32-bit floats.
#pragma once

#include <cstdint>

namespace engine {

// Plain state kept by the engine and read through the static accessors below.
struct TimeState {
    float DeltaTime = 0.0f;
    float UnscaledDeltaTime = 0.0f;
    float FixedDeltaTime = 0.02f;
    float TimeScale = 1.0f;
    double Time = 0.0;          // scaled seconds since start
    double UnscaledTime = 0.0;  // unscaled seconds since start (clamped frames)
    double FixedTime = 0.0;     // FixedTicks * FixedDeltaTime
    double RealtimeSinceStartup = 0.0;
    std::int64_t FrameCount = 0;
    std::int64_t FixedTicks = 0;
    // This frame's clock time after clamping, exactly: what a recording keeps to play the
    // frame again.
    std::int64_t UnscaledDeltaNanos = 0;
    // The scale this frame's time was scaled by (TimeScale may change during the frame).
    float FrameTimeScale = 1.0f;
    bool InFixedStep = false;
};

// Where the frame loop stands between two frames, exactly. Frames played from the same
// standing with the same frame times take the same fixed steps at the same game times, so a
// stretch of play can be replayed in another engine.
struct LoopClock {
    double Time = 0.0;
    double UnscaledTime = 0.0;
    std::int64_t FixedAccumNanos = 0;  // owed time not yet stepped, below one fixed step
    float FixedDeltaTime = 0.02f;
    float TimeScale = 1.0f;
    int MaxFixedStepsPerFrame = 5;

    bool operator==(const LoopClock&) const = default;
};

class Time {
public:
    // Inside FixedUpdate this is FixedDeltaTime, as game code stepping physics expects.
    static float DeltaTime();
    static float UnscaledDeltaTime();
    static float FixedDeltaTime();
    static float TimeScale();
    // Negative or non-finite values are refused (logged) and leave the scale unchanged.
    static void SetTimeScale(float scale);
    static float ScaledTime();  // scaled seconds since start
    static float UnscaledTime();
    static float RealtimeSinceStartup();
    static std::int64_t FrameCount();
    static std::int64_t FixedTicks();
    static bool InFixedStep();
};

}  // namespace engine
