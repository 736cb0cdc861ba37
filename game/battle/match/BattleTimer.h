// The battle clock: counts the battle's seconds down on a scaled game-time timer and announces
// its start, every tick and its end.
#pragma once

#include <memory>

#include "engine/core/Event.h"

namespace game {

class Timer;

class BattleTimer {
public:
    BattleTimer();
    ~BattleTimer();
    BattleTimer(const BattleTimer&) = delete;
    BattleTimer& operator=(const BattleTimer&) = delete;

    void BeginTime(float duration);
    // Raises EndTimeEvent, then pauses: everything the end of the battle triggers runs inside
    // this call, before the last tick reports 0.
    void EndTime();
    // Remaining whole seconds, truncated toward zero.
    int CurTime() const { return static_cast<int>(_remaining); }
    float Remaining() const { return _remaining; }
    void Destroy();

    engine::Event<> BeginTimeEvent;
    engine::Event<> EndTimeEvent;
    engine::Event<float> ChangeTimeEvent;  // remaining seconds, never below 0

private:
    void OnTimeChanged(float elapsed);

    float _duration = 0.0f;
    float _remaining = 0.0f;
    bool _ended = false;
    std::shared_ptr<Timer> _timer;
};

}  // namespace game
