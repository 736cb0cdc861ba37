// Timer state changes and the clock text format.
#include "game/core/Timer.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

#include "engine/time/Time.h"

namespace game {

Timer::Timer(bool shouldImmediateStart, bool shouldIgnoreTimeScale)
    : ShouldIgnoreTimeScale(shouldIgnoreTimeScale) {
    if (shouldImmediateStart) {
        BeginTime();
    } else {
        Pause();
    }
}

void Timer::BeginTime() {
    ChangeTime(0.0f);
    _isPaused = false;
    ContinueEvent.Raise();
}

void Timer::Pause() {
    _isPaused = true;
    PauseEvent.Raise();
}

void Timer::Continue() {
    _isPaused = false;
    ContinueEvent.Raise();
}

void Timer::Reset() {
    ChangeTime(0.0f);
}

void Timer::ChangeTime(float time) {
    _time = time;
    TimeChangedEvent.Raise(time);
}

void Timer::UpdateTime() {
    if (_isPaused) {
        return;
    }
    const float d =
        ShouldIgnoreTimeScale ? engine::Time::UnscaledDeltaTime() : engine::Time::DeltaTime();
    ChangeTime(_time + d);
}

namespace {

// "#": no leading zeros, nothing at all for 0. "0#": at least two digits.
std::string Hash(int v) {
    return v == 0 ? std::string() : std::to_string(v);
}

std::string ZeroHash(int v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, v < 0 ? "-%02d" : "%02d", v < 0 ? -v : v);
    return buf;
}

}  // namespace

std::string Timer::FormatStr(float time) {
    // Truncate toward zero to 32 bits; values past the range saturate instead of being
    // undefined, NaN counts as 0.
    int t = 0;
    if (std::isnan(time)) {
        t = 0;
    } else if (time >= 2147483647.0f) {
        t = std::numeric_limits<int>::max();
    } else if (time <= -2147483648.0f) {
        t = std::numeric_limits<int>::min() + 1;  // keeps -t representable
    } else {
        t = static_cast<int>(time);
    }
    const int h = t / 3600;
    const int m = (t % 3600) / 60;
    const int s = (t % 3600) % 60;
    const std::string hourText = Hash(h);
    const std::string minuteText = h > 0 ? ZeroHash(m) : Hash(m);
    const std::string secondText = (h > 0 || m > 0) ? ZeroHash(s) : Hash(s);
    if (h > 0) {
        return hourText + ":" + minuteText + ":" + secondText;
    }
    if (m > 0) {
        return minuteText + ":" + secondText;
    }
    return secondText;
}

}  // namespace game
