// Battle clock: start order of its events, remaining time per tick, and the end sequence.
#include "game/battle/match/BattleTimer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/time/Time.h"

namespace game {
namespace {

// Drives the battle clock through engine frames and checks the order and values of the events it
// raises. The recorder subscribes to the begin, end and change events, keeping their names in one
// list and the reported times in another. A test that uses it attaches it before BeginTime,
// because the start itself already raises events. The clock moves with engine steps, so the engine
// is created before the timer.
struct Recorder {
    std::vector<std::string> Events;
    std::vector<float> Changes;
    void Attach(BattleTimer& timer) {
        timer.BeginTimeEvent.Add(this, [this] { Events.push_back("begin"); });
        timer.EndTimeEvent.Add(this, [this] { Events.push_back("end"); });
        timer.ChangeTimeEvent.Add(this, [this](float t) {
            Events.push_back("change");
            Changes.push_back(t);
        });
    }
};

TEST(BattleTimer, StartRaisesTheFullTimeBeforeBegin) {
    engine::Engine eng;
    BattleTimer timer;
    Recorder rec;
    rec.Attach(timer);
    timer.BeginTime(120.0f);
    ASSERT_EQ(rec.Events, (std::vector<std::string>{"change", "begin"}));
    EXPECT_FLOAT_EQ(rec.Changes[0], 120.0f);
    EXPECT_EQ(timer.CurTime(), 120);
}

TEST(BattleTimer, CountsDownAndEndsOnceInsideTheLastTick) {
    engine::Engine eng;
    BattleTimer timer;
    Recorder rec;
    rec.Attach(timer);
    timer.BeginTime(2.0f);
    // Just before the end: whole seconds truncate toward zero.
    while (eng.GetTime().Time < 1.6) {
        eng.Step();
    }
    EXPECT_EQ(timer.CurTime(), 0);
    // Past 1.6 s less than 0.4 s is left, so CurTime already reads 0 while the clock still runs.
    // The tolerance is a little over one 1/60 s frame.
    EXPECT_NEAR(rec.Changes.back(), 2.0f - static_cast<float>(eng.GetTime().Time), 0.02f);
    EXPECT_GT(rec.Changes.back(), 0.0f);

    int ends = 0;
    std::size_t changesAtEnd = 0;
    // Noting how many changes had arrived when the end was raised lets the size check below show
    // that exactly one change follows it.
    timer.EndTimeEvent.Add(&ends, [&] {
        ++ends;
        changesAtEnd = rec.Changes.size();
    });
    // One second of frames runs well past the time left, so a second end would be counted.
    eng.RunFrames(60);
    EXPECT_EQ(ends, 1);
    // The end comes inside the tick, before the last change reports 0; then the clock stops.
    ASSERT_EQ(rec.Changes.size(), changesAtEnd + 1);
    EXPECT_EQ(rec.Changes.back(), 0.0f);
    EXPECT_EQ(rec.Events.back(), "change");
    EXPECT_EQ(rec.Events[rec.Events.size() - 2], "end");
    EXPECT_EQ(timer.CurTime(), 0);
}

TEST(BattleTimer, HeldGameTimeHoldsTheClock) {
    engine::Engine eng;
    BattleTimer timer;
    timer.BeginTime(10.0f);
    engine::Time::SetTimeScale(0.0f);
    eng.RunFrames(120);
    EXPECT_EQ(timer.CurTime(), 10);
    engine::Time::SetTimeScale(1.0f);
    // 90 frames are 1.5 s, and CurTime truncates the 8.5 s left to 8.
    eng.RunFrames(90);
    EXPECT_EQ(timer.CurTime(), 8);  // 8.5 s left
}

TEST(BattleTimer, DestroyStopsTheTicks) {
    engine::Engine eng;
    BattleTimer timer;
    Recorder rec;
    rec.Attach(timer);
    timer.BeginTime(5.0f);
    timer.Destroy();
    // Counted after Destroy, so the change raised by BeginTime is already included and a later
    // tick would show as growth.
    const std::size_t before = rec.Changes.size();
    eng.RunFrames(30);
    EXPECT_EQ(rec.Changes.size(), before);
}

}  // namespace
}  // namespace game
