// The registry of count-up timers, all advanced once per frame from the host's update
// event. Every listed timer advances exactly once per tick, whatever handlers do.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "game/core/Timer.h"

namespace game {

class TimerSys {
public:
    // Built on first access in the current engine; subscribes its tick to MonoSys.
    static TimerSys& Instance();

    std::shared_ptr<Timer> CreateTimer(bool shouldImmediateStart, bool shouldIgnoreTimeScale);
    // False when the timer is not in the list.
    bool DestroyTimer(const std::shared_ptr<Timer>& timer);
    bool DestroyTimer(const Timer* timer);
    void Clear();
    // Unsubscribes from MonoSys, clears the list and drops it; the next Instance() builds a
    // new registry.
    void Destroy();
    void OnUpdateEvent();

    std::size_t TimerCount() const { return _timerList ? _timerList->size() : 0; }

private:
    TimerSys() = default;
    static std::shared_ptr<TimerSys>& Slot();

    std::unique_ptr<std::vector<std::shared_ptr<Timer>>> _timerList;
    std::uint64_t _tick = 0;
    std::uint64_t _engineSerial = 0;
};

}  // namespace game
