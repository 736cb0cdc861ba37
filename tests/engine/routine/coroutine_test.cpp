// Coroutines: first step inside Start, timed waits on scaled/unscaled time, stop, owner death.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/routine/CoroutineScheduler.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"

namespace {

// Runs small coroutines that count their steps into an int held by the test, so the count shows
// how far each one got. StartCoroutine ties a routine to a Host component and runs it to its first
// co_await; frames stepped by the engine do the rest. The counters are passed by reference and
// must outlive the routine.
struct Host : engine::Component {};

// A count of 1 means still waiting and 2 means resumed.
engine::Coroutine CountAfter(int& steps, float seconds, bool realtime) {
    ++steps;
    if (realtime) {
        co_await engine::WaitForSecondsRealtime{seconds};
    } else {
        co_await engine::WaitForSeconds{seconds};
    }
    ++steps;
}

engine::Coroutine Frames(int& steps) {
    ++steps;
    co_await engine::NextFrame{};
    ++steps;
    co_await engine::EndOfFrame{};
    ++steps;
}

TEST(Coroutine, FirstStepRunsInsideStartAndWaitsFollowTime) {
    engine::Engine eng;  // 60 fps virtual clock
    Host* host = engine::GameObject::Create("h")->AddComponent<Host>();
    int scaled = 0, real = 0;
    engine::StartCoroutine(*host, CountAfter(scaled, 0.5f, false));
    engine::StartCoroutine(*host, CountAfter(real, 0.5f, true));
    EXPECT_EQ(scaled, 1);
    EXPECT_EQ(real, 1);
    engine::Time::SetTimeScale(0.0f);
    eng.RunSeconds(1.0);
    EXPECT_EQ(scaled, 1);  // frozen game time
    EXPECT_EQ(real, 2);
    engine::Time::SetTimeScale(1.0f);
    // 29/60 s falls short of the 0.5 s wait and 31/60 = 0.517 s passes it, so neither check sits
    // on the boundary.
    eng.RunFrames(29);  // 0.483 s of game time
    EXPECT_EQ(scaled, 1);
    eng.RunFrames(2);
    EXPECT_EQ(scaled, 2);
    EXPECT_EQ(eng.Coroutines().RunningCount(), 0u);
}

TEST(Coroutine, ZeroWaitResumesOnALaterFrame) {
    engine::Engine eng;
    Host* host = engine::GameObject::Create("h")->AddComponent<Host>();
    int steps = 0;
    engine::StartCoroutine(*host, CountAfter(steps, 0.0f, false));
    EXPECT_EQ(steps, 1);
    eng.Step();
    EXPECT_EQ(steps, 2);
    int frames = 0;
    engine::StartCoroutine(*host, Frames(frames));
    eng.Step();
    EXPECT_EQ(frames, 3);  // next frame, then the end of that same frame
}

engine::Coroutine UntilFlag(bool& flag, int& steps) {
    // Captured by reference so the condition sees the test's later change; a copy would stay
    // false.
    co_await engine::WaitUntil{[&flag] { return flag; }};
    ++steps;
}

TEST(Coroutine, WaitUntilResumesOnceTheConditionHolds) {
    engine::Engine eng;
    Host* host = engine::GameObject::Create("h")->AddComponent<Host>();
    bool flag = false;
    int steps = 0;
    engine::StartCoroutine(*host, UntilFlag(flag, steps));
    eng.RunFrames(5);
    EXPECT_EQ(steps, 0);
    // Setting the flag resumes nothing by itself; the condition is looked at again in the next
    // step.
    flag = true;
    eng.Step();
    EXPECT_EQ(steps, 1);
}

TEST(Coroutine, StoppedOrOrphanedRoutinesNeverResume) {
    engine::Engine eng;
    auto* go = engine::GameObject::Create("h");
    Host* host = go->AddComponent<Host>();
    int stopped = 0, orphaned = 0;
    engine::CoroutineId id = engine::StartCoroutine(*host, CountAfter(stopped, 0.1f, true));
    engine::StartCoroutine(*host, CountAfter(orphaned, 0.1f, true));
    engine::StopCoroutine(id);
    engine::StopCoroutine(id);  // twice is harmless
    // Ends the second routine through its owner; if either were alive, 1.0 s would outlast its 0.1
    // s wait and raise its count to 2.
    engine::Destroy(go);
    eng.RunSeconds(1.0);
    EXPECT_EQ(stopped, 1);
    EXPECT_EQ(orphaned, 1);
    EXPECT_EQ(eng.Coroutines().RunningCount(), 0u);
}

}  // namespace
