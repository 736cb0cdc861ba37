// Battle clock on top of a TimerSys timer.
#include "game/battle/match/BattleTimer.h"

#include "game/core/TimerSys.h"

namespace game {

// Turns a timer's elapsed time into remaining seconds. BeginTime sets the duration and clears the
// ended flag before starting the timer, because the first tick arrives at once and OnTimeChanged
// reads both. When nothing remains, that handler calls EndTime.
BattleTimer::BattleTimer() {
    _timer = TimerSys::Instance().CreateTimer(false, false);
    _timer->TimeChangedEvent.Add(this, &BattleTimer::OnTimeChanged);
}

BattleTimer::~BattleTimer() {
    Destroy();
}

void BattleTimer::BeginTime(float duration) {
    _duration = duration;
    _ended = false;
    if (_timer != nullptr) {
        _timer->BeginTime();  // ticks with 0 elapsed at once: ChangeTimeEvent(duration) first
    }
    BeginTimeEvent.Raise();
}

void BattleTimer::OnTimeChanged(float elapsed) {
    float remaining = _duration - elapsed;
    if (remaining <= 0.0f) {
        remaining = 0.0f;
        _remaining = 0.0f;
        // Keeps a further tick at zero from ending the battle twice. With a duration of 60, an
        // elapsed 60.5 gives -0.5, reported as 0.
        if (!_ended) {
            EndTime();
        }
    }
    _remaining = remaining;
    ChangeTimeEvent.Raise(remaining);
}

void BattleTimer::EndTime() {
    _ended = true;
    EndTimeEvent.Raise();
    if (_timer != nullptr) {
        _timer->Pause();
    }
}

void BattleTimer::Destroy() {
    // Lets the destructor follow an explicit Destroy.
    if (_timer == nullptr) {
        return;
    }
    _timer->TimeChangedEvent.Remove(this, &BattleTimer::OnTimeChanged);
    TimerSys::Instance().DestroyTimer(_timer);
    _timer = nullptr;
}

}  // namespace game
