// TimerSys and Timer: start modes, time scale, events, and exactly one advance per tick.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/time/Time.h"
#include "game/core/TimerSys.h"

namespace {

using game::Timer;
using game::TimerSys;

// Checks that timers created through a shared registry advance once per engine frame and report
// the new time through an event. Tests drive frames by hand with RunFrames or Step, then read the
// accumulated time. Several handlers change the registry in the middle of a tick by removing a
// timer, adding one or replacing the registry itself. The last test covers the formatting of
// seconds as text, which needs no engine.
TEST(TimerSys, StartModesPauseAndReset) {
    engine::Engine eng;
    // The first argument starts the timer at once; the second makes it ignore the time scale.
    auto idle = TimerSys::Instance().CreateTimer(false, false);
    auto running = TimerSys::Instance().CreateTimer(true, false);
    eng.RunFrames(6);
    EXPECT_FLOAT_EQ(idle->Time(), 0.0f);
    EXPECT_TRUE(idle->IsPaused());
    // Six frames give 0.1 s, so a frame is 1/60 s; the three frames further down give 0.05 s.
    EXPECT_NEAR(running->Time(), 0.1f, 1e-5f);
    std::vector<float> changes;
    running->TimeChangedEvent.Add(&changes, [&](float v) { changes.push_back(v); });
    running->Pause();
    running->Reset();
    // Reset reports the 0 even while the timer is paused, and it does not start the timer again.
    EXPECT_EQ(changes, std::vector<float>{0.0f});
    EXPECT_TRUE(running->IsPaused());
    eng.RunFrames(3);
    EXPECT_EQ(changes.size(), 1u);
    idle->Continue();
    eng.RunFrames(3);
    EXPECT_NEAR(idle->Time(), 0.05f, 1e-5f);
}

TEST(TimerSys, ScaledStopsAtZeroTimeScaleButStillReportsEachFrame) {
    engine::Engine eng;
    auto scaled = TimerSys::Instance().CreateTimer(true, false);
    auto real = TimerSys::Instance().CreateTimer(true, true);
    int scaledEvents = 0;
    scaled->TimeChangedEvent.Add(&scaledEvents, [&](float) { ++scaledEvents; });
    engine::Time::SetTimeScale(0.0f);
    eng.RunFrames(60);
    EXPECT_FLOAT_EQ(scaled->Time(), 0.0f);
    EXPECT_EQ(scaledEvents, 60);  // every running frame raises once, even of length 0
    // Sixty frames of 1/60 s add up to one second, untouched by the zero time scale.
    EXPECT_NEAR(real->Time(), 1.0f, 1e-4f);
}

TEST(TimerSys, EveryTimerAdvancesOnceWhenHandlersRemoveOrCreateTimers) {
    engine::Engine eng;
    TimerSys& sys = TimerSys::Instance();
    auto a = sys.CreateTimer(true, true);
    auto b = sys.CreateTimer(true, true);
    auto c = sys.CreateTimer(true, true);
    std::shared_ptr<Timer> late;
    bool removed = false;
    int token = 0;
    // a's handler removes a itself on the first tick: b moves into its slot and must not
    // lose the tick; it also creates a timer, which joins the same tick.
    a->TimeChangedEvent.Add(&token, [&](float) {
        // The flag limits the change to the first call, so only one extra timer is ever made.
        if (!removed) {
            removed = true;
            EXPECT_TRUE(sys.DestroyTimer(a));
            late = sys.CreateTimer(true, true);
        }
    });
    eng.Step();
    const float frame = static_cast<float>(eng.FrameSeconds());
    EXPECT_FLOAT_EQ(b->Time(), frame);
    EXPECT_FLOAT_EQ(c->Time(), frame);
    ASSERT_TRUE(late);
    // A timer added during a tick is advanced in that same tick, so it already shows one full
    // frame.
    EXPECT_FLOAT_EQ(late->Time(), frame);
    eng.Step();
    EXPECT_FLOAT_EQ(a->Time(), frame);  // out of the list: keeps its value
    EXPECT_FLOAT_EQ(b->Time(), 2 * frame);
    EXPECT_FALSE(sys.DestroyTimer(a));
    // b, c and late remain; a has left the list.
    EXPECT_EQ(sys.TimerCount(), 3u);
    sys.Clear();
    EXPECT_EQ(sys.TimerCount(), 0u);
}

TEST(TimerSys, DestroyedRegistryIsReplacedOnNextAccess) {
    engine::Engine eng;
    auto before = TimerSys::Instance().CreateTimer(true, true);
    // Destroying the registry also drops its timers, but the shared pointer in this test keeps
    // before readable.
    TimerSys::Instance().Destroy();
    eng.Step();
    EXPECT_FLOAT_EQ(before->Time(), 0.0f);  // cleared timers no longer advance
    auto after = TimerSys::Instance().CreateTimer(true, true);
    eng.Step();
    EXPECT_GT(after->Time(), 0.0f);
}

TEST(TimerSys, ATickHandlerThatReplacesTheRegistryEndsTheTickCleanly) {
    engine::Engine eng;
    auto a = TimerSys::Instance().CreateTimer(true, true);
    auto b = TimerSys::Instance().CreateTimer(true, true);
    std::shared_ptr<Timer> fresh;
    int token = 0;
    // The registry whose tick is running goes away under it, and a new one takes its place.
    a->TimeChangedEvent.Add(&token, [&](float) {
        if (!fresh) {
            // The handler is called from within this registry's own tick, so the loop must notice
            // that its timers are gone and stop before reaching b.
            TimerSys::Instance().Destroy();
            fresh = TimerSys::Instance().CreateTimer(true, true);
        }
    });
    eng.Step();
    const float frame = static_cast<float>(eng.FrameSeconds());
    ASSERT_TRUE(fresh);
    EXPECT_FLOAT_EQ(a->Time(), frame);
    EXPECT_FLOAT_EQ(b->Time(), 0.0f) << "cleared before its turn";
    EXPECT_FLOAT_EQ(fresh->Time(), 0.0f) << "the new registry ticks from the next frame";
    eng.Step();
    EXPECT_FLOAT_EQ(fresh->Time(), frame);
    // a was dropped with the old registry, so it keeps the one frame it gained before the handler
    // ran.
    EXPECT_FLOAT_EQ(a->Time(), frame);
    EXPECT_EQ(TimerSys::Instance().TimerCount(), 1u);
}

TEST(Timer, FormatStr) {
    struct Case {
        float value;
        const char* text;
    };
    // Fractions are cut off, not rounded, and anything from 0 up to 1 gives an empty text. The
    // leading part is not padded but later ones have two digits, so 3605 is 1 h, 0 min, 5 s:
    // "1:00:05". Huge values stop at the largest int: 2147483647 s is 596523 h, 14 min, 7 s.
    const Case cases[] = {{0, ""},           {0.9f, ""},
                          {5, "5"},          {59.9f, "59"},
                          {60, "1:00"},      {65, "1:05"},
                          {600, "10:00"},    {3599, "59:59"},
                          {3600, "1:00:00"}, {3605, "1:00:05"},
                          {3661, "1:01:01"}, {36000, "10:00:00"},
                          {-5, "-5"},        {1e12f, "596523:14:07"}};
    for (const Case& c : cases) {
        EXPECT_EQ(Timer::FormatStr(c.value), c.text) << c.value;
    }
}

}  // namespace
