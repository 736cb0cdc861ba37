// Frame loop: phase order, fixed ticks over odd frame times, catch-up cap, lifecycle.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"

namespace {

using engine::Engine;
using engine::EngineOptions;
using engine::GameObject;

// Runs whole frames of an Engine on a virtual clock and compares what components and hooks wrote
// down with the expected lines. Recorders and fake physics hooks report through Note into the
// vector that g_log points at, and the fixture sets that pointer around each test. Step moves the
// clock by the frame length and runs a frame, while RunFrame takes the clock as the test left it.
// With 0.02 s frames each Step owes exactly one fixed tick, which makes the expected log exact.
// The later tests hand work to step lanes and check on which thread and at which point of the
// frame it ran.
std::vector<std::string>* g_log = nullptr;

// Appends without a lock, so two threads must not call it at once; in the lane tests the work on
// lane 1 sets only its own variables for that reason. While g_log is null the line is dropped.
void Note(const std::string& s) {
    if (g_log != nullptr) {
        g_log->push_back(s);
    }
}

// Logs "tag.phase", so one line names both the component and the callback: tag "a" gives "a.Awake"
// as soon as it is added.
struct Recorder : engine::Component {
    explicit Recorder(std::string tag) : Tag(std::move(tag)) {}
    std::string Tag;
    void Awake() override { Note(Tag + ".Awake"); }
    void OnEnable() override { Note(Tag + ".OnEnable"); }
    void Start() override { Note(Tag + ".Start"); }
    void FixedUpdate() override { Note(Tag + ".FixedUpdate"); }
    void Update() override { Note(Tag + ".Update"); }
    void LateUpdate() override { Note(Tag + ".LateUpdate"); }
    void OnDisable() override { Note(Tag + ".OnDisable"); }
    void OnDestroy() override { Note(Tag + ".OnDestroy"); }
};

// Stands in for physics: it notes when it is called and with what step length, and simulates
// nothing.
struct FakePhysics : engine::PhysicsHook {
    int Steps = 0;
    float LastDt = 0.0f;
    std::vector<engine::GameObjectId> Destroyed;
    void Step(float dt) override {
        ++Steps;
        LastDt = dt;
        Note("physics.Step");
    }
    void DispatchEvents() override { Note("physics.Dispatch"); }
    // Kept apart from the shared log, so the reports of destroyed objects do not disturb tests
    // that compare the log line by line.
    void OnObjectDestroyed(engine::GameObjectId id) override { Destroyed.push_back(id); }
};

// An engine is a local of the test body, so it is gone before TearDown clears g_log; callbacks
// that run while it is torn down still find a live log.
class EngineLoop : public ::testing::Test {
protected:
    void SetUp() override { g_log = &log; }
    void TearDown() override { g_log = nullptr; }
    std::vector<std::string> log;
};

TEST_F(EngineLoop, FrameRunsPhasesInOrder) {
    EngineOptions opts;
    opts.FrameSeconds = 0.02;  // exactly one fixed step per frame
    // Made before the engine, so it outlives the engine, which tells it of every object that
    // goes when the engine does.
    FakePhysics physics;
    Engine eng(std::move(opts));
    eng.SetPhysics(&physics);
    eng.SetInputHook([] { Note("input"); });
    eng.SetRenderHook([] { Note("render"); });
    GameObject* go = GameObject::Create("A");
    go->AddComponent<Recorder>("a");
    // Awake and OnEnable run inside AddComponent, before any frame; Start waits for the next one.
    EXPECT_EQ(log, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
    log.clear();
    eng.Step();
    EXPECT_EQ(log,
              (std::vector<std::string>{"input", "a.Start", "a.FixedUpdate", "physics.Step",
                                        "physics.Dispatch", "a.Update", "a.LateUpdate", "render"}));
    EXPECT_FLOAT_EQ(physics.LastDt, 0.02f);
    log.clear();
    engine::Handle<GameObject> handle(go);
    engine::Destroy(go);
    EXPECT_EQ(handle.Get(), go);  // marked, not yet gone
    eng.Step();
    // The sweep comes after the render hook, so the frame's last two lines are the component's
    // OnDisable and then OnDestroy.
    EXPECT_EQ(log.back(), "a.OnDestroy");
    EXPECT_EQ(log[log.size() - 2], "a.OnDisable");
    // One object gone gives one report; its component adds none of its own.
    EXPECT_EQ(physics.Destroyed.size(), 1u);
}

TEST_F(EngineLoop, FixedTicksFollowAccumulatedScaledTime) {
    struct Case {
        double frame;
        int frames;
        std::int64_t ticks;
    };
    // 30 ms frames owe 1.5 ticks each; 7 ms frames 0.35; 250 ms frames hit the cap of 5.
    const Case cases[] = {
        {0.030, 10, 15}, {0.007, 100, 35}, {0.020, 50, 50}, {0.25, 4, 20}, {1.0 / 60.0, 60, 50}};
    // Ticks follow the running sum, not the single frame: ten 30 ms frames make 300 ms, and 300 /
    // 20 = 15. The 1/60 s case needs the whole second for its 50th tick: sixty frames cut down to
    // 16,666,666 ns would sum to 999,999,960 ns and stop at 49.
    for (const Case& c : cases) {
        EngineOptions opts;
        opts.FrameSeconds = c.frame;
        Engine eng(std::move(opts));
        eng.RunFrames(c.frames);
        EXPECT_EQ(eng.GetTime().FixedTicks, c.ticks) << "frame " << c.frame;
        EXPECT_EQ(eng.GetTime().FrameCount, c.frames);
    }
}

TEST_F(EngineLoop, LongStallIsClampedAndCatchUpCapped) {
    Engine eng;
    eng.GetVirtualClock()->AdvanceSeconds(10.0);  // a ten-second hitch
    eng.RunFrame();
    // The 10 s are first clamped to 0.25 s, which owes 12.5 ticks of 20 ms; the cap lets 5 of them
    // run.
    EXPECT_EQ(eng.GetTime().FixedTicks, 5);
    EXPECT_FLOAT_EQ(eng.GetTime().UnscaledDeltaTime, 0.25f);
    // Only the fraction of a tick (10 ms of the 250) is carried, not the dropped 7.5 ticks.
    eng.GetVirtualClock()->AdvanceSeconds(0.005);
    // The carried 10 ms and the new 5 ms make 15 ms, short of a 20 ms tick, so the count stays at
    // 5. If the dropped ticks were still owed, this frame would run five more.
    eng.RunFrame();
    EXPECT_EQ(eng.GetTime().FixedTicks, 5);
}

TEST_F(EngineLoop, FramesFromARestoredLoopClockStepAsTheOriginalDid) {
    // Uneven frames, a scale and a clamp leave the loop partway to its next step; a second
    // engine put at the same standing then takes each later frame's steps at the same times.
    Engine first;
    engine::Time::SetTimeScale(0.75f);
    // At scale 0.75 the first two frames add 2.25 and 23.25 ms: one tick, 5.5 ms left. The 900 ms
    // frame is clamped to 250, adds 187.5, runs five ticks and keeps only the 13 ms fraction. The
    // last adds about 9.26 ms: one more tick and about 2.3 ms left over.
    const std::int64_t warmUp[] = {3'000'000, 31'000'000, 900'000'000, 12'345'678};
    for (std::int64_t nanos : warmUp) {
        first.GetVirtualClock()->AdvanceNanos(nanos);
        first.RunFrame();
    }
    EXPECT_EQ(first.GetTime().UnscaledDeltaNanos, 12'345'678);
    const engine::LoopClock standing = first.SaveLoopClock();
    EXPECT_GT(standing.FixedAccumNanos, 0);

    Engine second;
    // Restoring must also set the point from which the next frame is measured. Otherwise the
    // second engine's first frame would count these 42 s, clamped to 250 ms, in place of 7 ms.
    second.GetVirtualClock()->AdvanceSeconds(42.0);  // its own clock reads something else
    second.RestoreLoopClock(standing);
    EXPECT_EQ(second.SaveLoopClock(), standing);
    // Tick counts are compared as growth from here, so the test does not ask that the restored
    // engine has the same total.
    const std::int64_t ticksBefore[] = {first.GetTime().FixedTicks, second.GetTime().FixedTicks};
    // The frames cover a plain one, one just under 20 ms, a single nanosecond, one that owes more
    // than a tick and one over the clamp.
    for (std::int64_t nanos : {7'000'000, 19'999'999, 1, 40'000'000, 300'000'000}) {
        for (Engine* e : {&first, &second}) {
            e->GetVirtualClock()->AdvanceNanos(nanos);
            e->RunFrame();
        }
        // Compared exactly, with no tolerance: a rounding difference in one frame would otherwise
        // go unseen and grow over later ones.
        EXPECT_EQ(second.GetTime().Time, first.GetTime().Time);
        EXPECT_EQ(second.GetTime().UnscaledTime, first.GetTime().UnscaledTime);
        EXPECT_EQ(second.GetTime().FixedTicks - ticksBefore[1],
                  first.GetTime().FixedTicks - ticksBefore[0]);
        EXPECT_EQ(second.SaveLoopClock(), first.SaveLoopClock());
    }
}

TEST_F(EngineLoop, TimeScaleZeroFreezesScaledTimeOnly) {
    Engine eng;
    eng.RunFrames(30);
    const double scaled = eng.GetTime().Time;
    const std::int64_t ticks = eng.GetTime().FixedTicks;
    engine::Time::SetTimeScale(0.0f);
    eng.RunFrames(30);
    EXPECT_EQ(eng.GetTime().Time, scaled);
    EXPECT_EQ(eng.GetTime().FixedTicks, ticks);
    // Sixty frames at the default length make one second of unscaled time, including the thirty
    // that ran at scale zero.
    EXPECT_NEAR(eng.GetTime().UnscaledTime, 1.0, 1e-6);
    EXPECT_FLOAT_EQ(engine::Time::DeltaTime(), 0.0f);
    EXPECT_GT(engine::Time::UnscaledDeltaTime(), 0.0f);
    // A refused scale leaves the old one in place, here the zero set above.
    engine::Time::SetTimeScale(-1.0f);  // refused
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 0.0f);
}

TEST_F(EngineLoop, StartWaitsForActivationAndDisableStopsUpdates) {
    Engine eng;
    GameObject* parent = GameObject::Create("P");
    GameObject* child = GameObject::Create("C", parent);
    // The parent goes inactive before the component is added, so the child gets Awake but neither
    // OnEnable nor Start.
    parent->SetActive(false);
    child->AddComponent<Recorder>("c");
    EXPECT_EQ(log, (std::vector<std::string>{"c.Awake"}));
    eng.Step();
    EXPECT_EQ(log.size(), 1u);  // inactive: no Start, no Update
    parent->SetActive(true);
    // Activating the parent calls OnEnable on the child's component at once, without waiting for a
    // frame; Start follows in the next Step.
    EXPECT_EQ(log.back(), "c.OnEnable");
    log.clear();
    eng.Step();
    EXPECT_EQ(log.front(), "c.Start");
    child->GetComponent<Recorder>()->SetEnabled(false);
    EXPECT_EQ(log.back(), "c.OnDisable");
    log.clear();
    eng.Step();
    EXPECT_TRUE(log.empty());
}

// Overrides only the phases named by its tag; the rest fall back to the base versions.
struct UpdateOnly : engine::Component {
    explicit UpdateOnly(std::string tag) : Tag(std::move(tag)) {}
    std::string Tag;
    void Update() override { Note(Tag + ".Update"); }
};
// Overrides no phase, so it gives the loop something to skip between components that do.
struct Passive : engine::Component {};

TEST_F(EngineLoop, PhasesSkipPassiveComponentsButKeepOrderAndLifecycle) {
    EngineOptions opts;
    opts.FrameSeconds = 0.02;  // one fixed step per frame
    Engine eng(std::move(opts));
    GameObject* go = GameObject::Create("A");
    go->AddComponent<Passive>();
    auto* first = go->AddComponent<UpdateOnly>("u1");
    go->AddComponent<Recorder>("r");
    GameObject* other = GameObject::Create("B");
    auto* second = other->AddComponent<UpdateOnly>("u2");
    for (int i = 0; i < 3; ++i) {
        other->AddComponent<Passive>();
    }
    // The first frame finds out which phases each type uses; later frames must make the
    // same calls in the same order.
    const std::vector<std::string> frame{"r.FixedUpdate", "u1.Update", "r.Update", "u2.Update",
                                         "r.LateUpdate"};
    for (int i = 0; i < 3; ++i) {
        log.clear();
        eng.Step();
        // Keeps FixedUpdate, Update and LateUpdate, as all three contain "Update", and drops the
        // Awake, OnEnable and Start lines, which would make the first frame differ from the rest.
        std::erase_if(
            log, [](const std::string& line) { return line.find("Update") == std::string::npos; });
        EXPECT_EQ(log, frame) << "frame " << i;
    }

    // Disabled, destroyed and re-enabled components follow the usual rules.
    first->SetEnabled(false);
    // Marking is enough to stop the updates: u2 gets none in the very frame at whose end it is
    // removed.
    engine::Destroy(second);
    log.clear();
    eng.Step();
    EXPECT_EQ(std::count(log.begin(), log.end(), "u1.Update"), 0);
    EXPECT_EQ(std::count(log.begin(), log.end(), "u2.Update"), 0);
    first->SetEnabled(true);
    // A component added after the loop has learned the types' phases must still be picked up in
    // the next frame.
    other->AddComponent<UpdateOnly>("u3");
    log.clear();
    eng.Step();
    EXPECT_EQ(std::count(log.begin(), log.end(), "u1.Update"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "u3.Update"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "u2.Update"), 0);
}

TEST_F(EngineLoop, DestroyRemovesChildrenWithParentAtFrameEnd) {
    Engine eng;
    GameObject* root = GameObject::Create("Root");
    GameObject* kid = GameObject::Create("Kid", root);
    GameObject* grandKid = GameObject::Create("GrandKid", kid);
    engine::Handle<GameObject> h(grandKid);
    engine::Destroy(root);
    EXPECT_EQ(h.Get(), grandKid);         // deferred
    // Only the root was passed to Destroy, yet its child is already hidden from Find, while
    // handles resolve until the sweep.
    EXPECT_EQ(eng.Find("Kid"), nullptr);  // dying objects are not found
    eng.Step();
    EXPECT_EQ(h.Get(), nullptr);
    EXPECT_EQ(eng.ObjectCount(), 0u);
}

TEST_F(EngineLoop, MainThreadQueueDrainsOncePerFrame) {
    Engine eng;
    int ran = 0;
    engine::MainThread::Post([&] {
        ++ran;
        engine::MainThread::Post([&] { ++ran; });  // queued while draining: next frame
    });
    eng.Step();
    EXPECT_EQ(ran, 1);
    eng.Step();
    EXPECT_EQ(ran, 2);
}

TEST_F(EngineLoop, PostsFromWorkerThreadsRunOnTheMainThread) {
    Engine eng;
    const std::thread::id mainId = std::this_thread::get_id();
    std::atomic<int> posted{0};
    int ran = 0;
    bool allOnMain = true;
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        workers.emplace_back([&] {
            for (int i = 0; i < 50; ++i) {
                // The pieces write plain variables without a lock, which holds only because they
                // all run on the main thread.
                engine::MainThread::Post([&] {
                    ++ran;
                    allOnMain = allOnMain && std::this_thread::get_id() == mainId;
                });
                ++posted;
            }
        });
    }
    for (auto& w : workers) {
        w.join();
    }
    EXPECT_EQ(ran, 0);  // nothing runs until the loop drains
    eng.Step();
    // The workers were joined before the frame, so all 4 * 50 = 200 posts are queued and a single
    // drain must run them.
    EXPECT_EQ(ran, 200);
    EXPECT_TRUE(allOnMain);
}

// Hands its pieces over from FixedUpdate; they write only into `Ran`, which the test reads
// once the frame is over.
struct Handover : engine::Component {
    std::vector<std::function<void()>> Pieces;
    void FixedUpdate() override {
        for (auto& piece : Pieces) {
            engine::Engine::Get().RunBesideNextPhysicsStep(Id(), piece);
        }
        // Emptied after the handover, so a further fixed tick does not hand over the same pieces
        // again.
        Pieces.clear();
    }
};

struct WatchingPhysics : engine::PhysicsHook {
    std::atomic<int>* Ran = nullptr;
    // Stays -1 if events are never dispatched, which tells that case apart from a dispatch that
    // saw no finished work.
    int RanAtDispatch = -1;
    void Step(float) override {}
    void DispatchEvents() override { RanAtDispatch = Ran->load(); }
};

TEST_F(EngineLoop, WorkHandedOverRunsOffTheMainThreadAndEndsBeforeTheStepsEvents) {
    EngineOptions opts;
    opts.FrameSeconds = 0.02;
    std::atomic<int> ran{0};
    WatchingPhysics physics;  // outlives the engine, as above
    physics.Ran = &ran;
    Engine eng(std::move(opts));
    eng.SetPhysics(&physics);
    auto* owner = GameObject::Create("A")->AddComponent<Handover>();
    std::vector<int> order;
    std::thread::id worker;
    engine::LogCapture capture;
    owner->Pieces = {[&] {
                         worker = std::this_thread::get_id();
                         order.push_back(1);
                         ++ran;
                     },
                     [&] {
                         ++ran;
                         throw std::runtime_error("boom");
                     },
                     [&] {
                         order.push_back(3);
                         ++ran;
                     }};
    eng.Step();
    // The throwing piece counts too, since it adds to the counter before it throws.
    EXPECT_EQ(physics.RanAtDispatch, 3);
    EXPECT_EQ(order, (std::vector<int>{1, 3}));  // in order; a failing piece stops nothing
    EXPECT_NE(worker, std::this_thread::get_id());
    EXPECT_TRUE(capture.Contains("work on a physics step lane failed: boom"));

    // Handed over outside a step, by an owner gone before the next one: dropped.
    eng.RunBesideNextPhysicsStep(owner->Id(), [&] { ++ran; });
    engine::Destroy(&owner->GetGameObject());
    // Destroy only marks the owner until the end of a frame; the sweep removes it here, before the
    // next step would take up its work.
    eng.SweepDestroyed();
    eng.Step();
    EXPECT_EQ(ran.load(), 3);
}

TEST_F(EngineLoop, WithoutPhysicsHandedOverWorkRunsWhereTheStepWouldBe) {
    EngineOptions opts;
    opts.FrameSeconds = 0.02;
    Engine eng(std::move(opts));
    GameObject* go = GameObject::Create("A");
    go->AddComponent<Recorder>("a");
    auto* owner = go->AddComponent<Handover>();
    owner->Pieces = {[] { Note("work"); }};
    eng.Step();
    // With no physics hook set, "work" still falls between FixedUpdate and Update.
    EXPECT_EQ(log, (std::vector<std::string>{"a.Awake", "a.OnEnable", "a.Start", "a.FixedUpdate",
                                             "work", "a.Update", "a.LateUpdate"}));
}

TEST_F(EngineLoop, StepLanesRunAtTheSameTime) {
    EngineOptions opts;
    opts.FrameSeconds = 0.02;
    opts.StepLanes = 2;
    FakePhysics physics;  // outlives the engine, as above
    Engine eng(std::move(opts));
    ASSERT_EQ(eng.StepLanes(), 2);
    eng.SetPhysics(&physics);
    auto* owner = GameObject::Create("A")->AddComponent<Handover>();
    // Lane 0 waits for lane 1: on a single thread, in lane order, it would wait in vain.
    std::atomic<bool> second{false};
    bool firstSawSecond = false;
    std::thread::id lane0;
    std::thread::id lane1;
    eng.RunBesideNextPhysicsStep(
        owner->Id(),
        [&] {
            lane0 = std::this_thread::get_id();
            // Waits about five seconds at most, so lanes that do not overlap fail the test instead
            // of hanging it.
            for (int i = 0; i < 5000 && !second.load(); ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            firstSawSecond = second.load();
        },
        0);
    eng.RunBesideNextPhysicsStep(
        owner->Id(),
        [&] {
            lane1 = std::this_thread::get_id();
            second = true;
        },
        1);
    engine::LogCapture capture;
    eng.RunBesideNextPhysicsStep(
        owner->Id(), [] {}, 7);
    // The warning comes at the handover, before any step has run.
    EXPECT_TRUE(capture.Contains("step work for lane 7 of 2: run on lane 0"));
    eng.Step();
    EXPECT_TRUE(firstSawSecond);
    EXPECT_NE(lane0, lane1);
}

TEST_F(EngineLoop, WorkBeforeTheStepEndsBeforeItAndItsFinishRunsOnTheMainThread) {
    EngineOptions opts;
    opts.FrameSeconds = 0.02;
    opts.StepLanes = 2;
    FakePhysics physics;  // outlives the engine, as above
    Engine eng(std::move(opts));
    ASSERT_EQ(eng.StepLanes(), 2);
    eng.SetPhysics(&physics);
    GameObject* go = GameObject::Create("A");
    go->AddComponent<Recorder>("a");
    auto* owner = go->AddComponent<Handover>();
    const std::thread::id main = std::this_thread::get_id();
    std::thread::id lane0, lane1, finish;
    std::atomic<bool> lane1Done{false};
    bool finishSawLane1 = false;
    eng.RunBeforeNextPhysicsStep(
        owner->Id(),
        [&] {
            lane0 = std::this_thread::get_id();
            Note("lane 0");
        },
        0);
    eng.RunBeforeNextPhysicsStep(
        owner->Id(),
        [&] {
            lane1 = std::this_thread::get_id();
            lane1Done = true;
        },
        1);
    eng.FinishBeforeNextPhysicsStep(owner->Id(), [&] {
        finish = std::this_thread::get_id();
        // The finish must see the work of the other lane done, not just that of lane 0, which
        // shares its thread.
        finishSawLane1 = lane1Done.load();
        Note("finish");
    });
    eng.Step();
    EXPECT_EQ(log, (std::vector<std::string>{"a.Awake", "a.OnEnable", "a.Start", "a.FixedUpdate",
                                             "lane 0", "finish", "physics.Step", "physics.Dispatch",
                                             "a.Update", "a.LateUpdate"}));
    EXPECT_EQ(lane0, main);  // the main thread would only wait: it takes lane 0
    EXPECT_NE(lane1, main);
    EXPECT_EQ(finish, main);
    EXPECT_TRUE(finishSawLane1);

    // Pieces of an owner gone before the step are dropped.
    int ran = 0;
    eng.RunBeforeNextPhysicsStep(owner->Id(), [&] { ++ran; });
    eng.FinishBeforeNextPhysicsStep(owner->Id(), [&] { ++ran; });
    // Removes just the component, not its object: the pieces belong to the id they were handed
    // over with.
    engine::Destroy(owner);
    eng.SweepDestroyed();
    eng.Step();
    EXPECT_EQ(ran, 0);
}

}  // namespace
