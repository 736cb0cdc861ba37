// Static time accessors over the current engine's TimeState.
#include "engine/time/Time.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
// Answers time queries from the current engine's TimeState. With no current engine, reads fall
// back to a shared default state, giving zero times, a 0.02 fixed step and a scale of 1, while
// SetTimeScale does nothing. Nothing is cached here, so each call sees the state as it stands at
// that moment.
const TimeState& State() {
    static const TimeState idle{};
    Engine* e = Engine::Current();
    return e != nullptr ? e->GetTime() : idle;
}
}  // namespace

float Time::DeltaTime() {
    const TimeState& t = State();
    // Lets the same game code run in both kinds of update: it gets the fixed step inside one and
    // the frame's delta elsewhere.
    return t.InFixedStep ? t.FixedDeltaTime : t.DeltaTime;
}
float Time::UnscaledDeltaTime() {
    return State().UnscaledDeltaTime;
}
float Time::FixedDeltaTime() {
    return State().FixedDeltaTime;
}
float Time::TimeScale() {
    return State().TimeScale;
}

void Time::SetTimeScale(float scale) {
    Engine* e = Engine::Current();
    if (e == nullptr) {
        return;
    }
    // NaN compares false with everything, so the sign test alone would let it through.
    if (!std::isfinite(scale) || scale < 0.0f) {
        Log().error("Time::SetTimeScale: refused {} (must be finite and >= 0)", scale);
        return;
    }
    e->GetTime().TimeScale = scale;
}

float Time::ScaledTime() {
    const TimeState& t = State();
    return static_cast<float>(t.InFixedStep ? t.FixedTime : t.Time);
}
float Time::UnscaledTime() {
    return static_cast<float>(State().UnscaledTime);
}
float Time::RealtimeSinceStartup() {
    return static_cast<float>(State().RealtimeSinceStartup);
}
std::int64_t Time::FrameCount() {
    return State().FrameCount;
}
std::int64_t Time::FixedTicks() {
    return State().FixedTicks;
}
bool Time::InFixedStep() {
    return State().InFixedStep;
}

}  // namespace engine
