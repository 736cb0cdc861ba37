// Sources of real time for the loop: the system's monotonic clock, or a virtual clock
// that only moves when told to (headless runs, tests, benches).
#pragma once

#include <chrono>
#include <cstdint>

namespace engine {

class Clock {
public:
    virtual ~Clock() = default;
    // Monotonic nanoseconds since an arbitrary origin.
    virtual std::int64_t NowNanos() const = 0;
};

class RealClock final : public Clock {
public:
    std::int64_t NowNanos() const override {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
};

class VirtualClock final : public Clock {
public:
    std::int64_t NowNanos() const override { return _now; }
    void AdvanceNanos(std::int64_t nanos) { _now += nanos > 0 ? nanos : 0; }
    void AdvanceSeconds(double seconds) {
        AdvanceNanos(static_cast<std::int64_t>(seconds * 1e9 + 0.5));
    }

private:
    std::int64_t _now = 0;
};

}  // namespace engine
