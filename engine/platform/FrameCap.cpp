// Frame pacing on the steady clock.
#include "engine/platform/FrameCap.h"

#include <thread>

namespace engine {

FrameCap::Clock::time_point FrameCap::NextStart(Clock::time_point previous, Clock::time_point now,
                                                Clock::duration period) {
    if (previous == Clock::time_point{}) {
        return now;  // the first frame has no schedule to keep yet
    }
    const Clock::time_point next = previous + period;
    return next < now ? now : next;
}

void FrameCap::Wait(double periodSeconds) {
    if (!(periodSeconds > 0.0) || periodSeconds > 1.0) {
        _next = Clock::time_point{};
        return;
    }
    const auto period =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(periodSeconds));
    _next = NextStart(_next, Clock::now(), period);
    std::this_thread::sleep_until(_next);
}

}  // namespace engine
