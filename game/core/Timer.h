// A count-up timer on scaled or real time that reports every change of its value, and the
// clock text used by the battle screen.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Event.h"

namespace game {

class TimerSys;

class Timer {
public:
    // Starts at once (BeginTime) or paused at 0.
    Timer(bool shouldImmediateStart, bool shouldIgnoreTimeScale);

    void BeginTime();
    void Pause();     // raises PauseEvent even when already paused
    void Continue();  // raises ContinueEvent even when already running
    void Reset();     // value back to 0, paused state unchanged
    void ChangeTime(float time);
    // One frame's advance: unscaled or scaled frame duration, unless paused.
    void UpdateTime();
    void Destroy() {}

    float Time() const { return _time; }
    bool IsPaused() const { return _isPaused; }

    // Clock text: "S", "M:SS" or "H:MM:SS"; below one second the empty text.
    static std::string FormatStr(float time);

    bool ShouldIgnoreTimeScale = false;
    engine::Event<float> TimeChangedEvent;
    engine::Event<> PauseEvent;
    engine::Event<> ContinueEvent;

private:
    friend class TimerSys;
    float _time = 0.0f;
    bool _isPaused = false;
    bool _listed = false;          // in the TimerSys list
    std::uint64_t _tickStamp = 0;  // last TimerSys tick that advanced it
};

}  // namespace game
