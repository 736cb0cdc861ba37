// Paces a loop on the real clock: each frame starts one period after the last one. Vsync
// usually paces first; the cap keeps a fast monitor, or a driver without vsync, at the target
// rate. A frame that ran late starts a new schedule instead of rushing to catch up.
#pragma once

#include <chrono>

namespace engine {

class FrameCap {
public:
    using Clock = std::chrono::steady_clock;

    // When the next frame may start, given the previous deadline (none on the first frame)
    // and now.
    static Clock::time_point NextStart(Clock::time_point previous, Clock::time_point now,
                                       Clock::duration period);

    // Sleeps until one period after the previous frame's start (no sleep when late).
    void Wait(double periodSeconds);

private:
    Clock::time_point _next{};
};

}  // namespace engine
