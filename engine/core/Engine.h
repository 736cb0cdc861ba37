// The engine instance: object and component tables, the frame loop, time, scenes,
// routines, tweens, the random source and the main-thread queue. One is "current" at a
// time, so every test can build a fresh engine and nothing leaks between them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/core/MainThread.h"
#include "engine/core/PhysicsHook.h"
#include "engine/core/Random.h"
#include "engine/routine/CoroutineScheduler.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Template.h"
#include "engine/time/Clock.h"
#include "engine/time/Time.h"
#include "engine/tween/Tween.h"

namespace engine {

class GameObject;
class Component;
class StepWorker;
class AudioSystem;

struct EngineOptions {
    // nullptr: a virtual clock advanced by FrameSeconds per Step() (headless, tests).
    std::unique_ptr<Clock> TimeSource;
    double FrameSeconds = 1.0 / 60.0;
    std::uint64_t Seed = 0;
    // A long stall (debugger, suspended laptop) counts as at most this much time.
    double MaxFrameSeconds = 0.25;
    int MaxFixedStepsPerFrame = 5;
    // Lanes of work beside the physics step; 0 picks by the machine's cores.
    int StepLanes = 0;
};

class Engine {
public:
    explicit Engine(EngineOptions options = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine* Current();
    // The current engine; aborts with a log line when none exists (a programming error).
    static Engine& Get();
    // Unique per engine built in this process; services tied to one engine compare it to
    // notice that a new engine (e.g. the next test) has replaced theirs.
    std::uint64_t Serial() const { return _serial; }

    // --- objects -------------------------------------------------------------------
    GameObject* CreateGameObject(std::string name, GameObject* parent = nullptr);
    // Marks for the end-of-frame sweep (with all descendants). Safe to call twice.
    void Destroy(GameObject* object);
    void Destroy(Component* component);
    // Keeps a root object (and its tree) when a scene load replaces the scene.
    void DontDestroyOnLoad(GameObject* object);
    GameObject* Resolve(GameObjectId id) const;
    Component* Resolve(ComponentId id) const;
    // First object, in creation order, active in the tree with that exact name.
    GameObject* Find(std::string_view name) const;
    std::vector<GameObject*> RootObjects() const;
    std::size_t ObjectCount() const { return _liveObjects; }

    // --- loop ----------------------------------------------------------------------
    // One frame on the clock's current reading.
    void RunFrame();
    // Advances a virtual clock by the frame time, then runs a frame.
    void Step();
    void RunFrames(int frames);
    // Steps until at least `seconds` of unscaled time passed.
    void RunSeconds(double seconds);
    // Removes everything marked for destroy now (normally the loop does this).
    void SweepDestroyed();

    void SetPhysics(PhysicsHook* physics) { _physics = physics; }
    PhysicsHook* Physics() const { return _physics; }
    // Hands `work` to a background thread that runs it while the next physics step runs;
    // the loop waits for it before that step's contact events are delivered. For work on
    // data only game code touches: no game code runs meanwhile and the step reads none of
    // it. Work whose owner is gone by then is dropped; without a physics world it runs at
    // the point of the step, the loop waiting. Pieces handed to one lane run in the order
    // given, on that lane's thread; the lanes run at the same time, so pieces on different
    // lanes may wait for each other.
    void RunBesideNextPhysicsStep(ComponentId owner, std::function<void()> work, int lane = 0);
    // Work the next physics step must see: it runs after that step's FixedUpdates and before
    // the step, lane 0 on the main thread and the other lanes on their threads at the same
    // time; then the `FinishBeforeNextPhysicsStep` pieces run on the main thread, in the
    // order given, and then the step. Same rules as above for owners and lanes.
    void RunBeforeNextPhysicsStep(ComponentId owner, std::function<void()> work, int lane = 0);
    void FinishBeforeNextPhysicsStep(ComponentId owner, std::function<void()> work);
    // Lanes of work beside the physics step (lane numbers 0 to this - 1): two where cores
    // are to spare, else one.
    int StepLanes() const { return _stepLanes; }
    void SetInputHook(std::function<void()> hook) { _inputHook = std::move(hook); }
    void SetRenderHook(std::function<void()> hook) { _renderHook = std::move(hook); }

    // Application notifications from the program; delivered to every live component.
    void NotifyPause(bool paused);
    void NotifyFocus(bool focused);
    void NotifyQuit();
    // The game asks the program to end (an account deletion does): the program's loop tells
    // every component it quits, as for the window's close button, and stops.
    void RequestQuit() { _quitRequested = true; }
    bool QuitRequested() const { return _quitRequested; }

    // How far the loop is between the last physics step and the next one, in [0, 1): drawing
    // moving bodies at this fraction between their last two poses keeps motion smooth at any
    // frame rate while physics keeps its fixed step.
    float FixedStepAlpha() const;

    TimeState& GetTime() { return _time; }
    const TimeState& GetTime() const { return _time; }
    Clock& GetClock() { return *_clock; }
    // The virtual clock, or nullptr when running on real time.
    VirtualClock* GetVirtualClock() { return _virtualClock; }
    double FrameSeconds() const { return _options.FrameSeconds; }
    void SetFrameSeconds(double seconds);
    // The loop's standing between frames, and a return to one (replays start a battle where its
    // recording started it). After a restore the next frame's time is counted from the clock's
    // reading at the restore.
    LoopClock SaveLoopClock() const;
    void RestoreLoopClock(const LoopClock& clock);
    SceneManager& Scenes() { return _scenes; }
    TemplateRegistry& Templates() { return _templates; }
    CoroutineScheduler& Coroutines() { return _coroutines; }
    Tweens& GetTweens() { return _tweens; }
    Random& Rng() { return _random; }
    MainThread& Queue() { return _queue; }
    // Sound output: a silent backend unless the program installed a device.
    AudioSystem& Audio() { return *_audio; }

private:
    friend class GameObject;
    friend class Component;

    struct ObjectSlot {
        std::unique_ptr<GameObject> Object;
        std::uint32_t Generation = FreshGeneration();
    };
    struct ComponentSlot {
        Component* Pointer = nullptr;
        std::uint32_t Generation = FreshGeneration();
    };

    void RegisterComponent(Component* component);
    void ActivateComponent(Component* component);  // OnEnable when due
    void DeactivateComponent(Component* component);
    void RunPendingStarts();
    template <typename Fn>
    void ForEachInPhase(std::vector<ComponentId>& list, unsigned char phase, Fn&& fn);
    void Guarded(Component* c, const char* what, const std::function<void()>& call);
    void DestroyObjectNow(GameObject* object);
    void DestroyComponentNow(Component* component);
    void ApplyPendingLoad();
    void StepPhysics();
    void RunBeforeStepWork();
    struct BesideStep;
    // The live owners' pieces per lane, taken out of `pieces`; one worker slot per lane.
    std::vector<std::vector<std::function<void()>>> TakeLaneBatches(
        std::vector<BesideStep>& pieces);
    void StartLane(int lane, std::vector<std::function<void()>> batch);
    int CheckedLane(int lane) const;
    static void MarkTree(GameObject& object);
    static void CollectTree(GameObject& object, std::vector<GameObject*>& out);

    EngineOptions _options;
    std::unique_ptr<Clock> _clock;
    VirtualClock* _virtualClock = nullptr;
    std::int64_t _startNanos = 0;
    std::int64_t _lastNanos = 0;
    std::int64_t _fixedAccumNanos = 0;
    bool _firstFrame = true;

    TimeState _time;
    std::vector<ObjectSlot> _objects;
    std::vector<std::uint32_t> _freeObjects;
    std::vector<GameObjectId> _creationOrder;  // live objects; compacted by the sweep
    std::size_t _liveObjects = 0;
    std::vector<ComponentSlot> _components;
    std::vector<std::uint32_t> _freeComponents;
    std::vector<ComponentId> _running;  // creation order; compacted by the sweep
    // Per-phase subsets of _running, in the same order: a component leaves a list once it
    // turns out not to override that phase, so thousands of passive components (ground
    // blocks, marks) cost nothing per frame.
    std::vector<ComponentId> _fixedUpdates;
    std::vector<ComponentId> _updates;
    std::vector<ComponentId> _lateUpdates;
    bool _removedSinceCompaction = false;
    std::vector<ComponentId> _pendingStart;
    std::vector<GameObjectId> _destroyObjects;
    std::vector<ComponentId> _destroyComponents;

    PhysicsHook* _physics = nullptr;
    struct BesideStep {
        ComponentId Owner;
        int Lane = 0;
        std::function<void()> Work;
    };
    std::vector<BesideStep> _besideStep;
    std::vector<BesideStep> _beforeStep;
    std::vector<BesideStep> _finishBeforeStep;  // main thread, after _beforeStep
    int _stepLanes = 1;
    std::vector<std::unique_ptr<StepWorker>> _stepWorkers;  // per lane, made when first used
    std::function<void()> _inputHook;
    std::function<void()> _renderHook;
    SceneManager _scenes;
    TemplateRegistry _templates;
    CoroutineScheduler _coroutines;
    Tweens _tweens;
    Random _random;
    MainThread _queue;
    // Closed in the destructor once the objects (and their sound sources) are gone.
    std::unique_ptr<AudioSystem> _audio;
    Engine* _previous = nullptr;
    bool _quitRequested = false;
    std::uint64_t _serial = 0;
};

// Short forms on the current engine, as game code calls them.
void Destroy(GameObject* object);
void Destroy(Component* component);
void DontDestroyOnLoad(GameObject* object);
GameObject* Find(std::string_view name);

}  // namespace engine
