// Engine: slot tables with generations, the frame loop in its fixed phase order, the
// deferred destroy sweep and scene replacement.
#include "engine/core/Engine.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <thread>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/StepWorker.h"
#include "engine/scene/GameObject.h"

namespace engine {

namespace {

// Atomic: MainThread::Post reads it from worker threads.
std::atomic<Engine*> g_current{nullptr};

// Runs one callback and logs whatever it throws with the object's name, so a failing component
// does not stop the rest of the frame. The error is not passed on, and flags the caller set
// beforehand stay set: a Start that throws is not tried again.
template <typename Fn>
void Guard(const Component* c, const char* what, Fn&& fn) {
    try {
        fn();
    } catch (const std::exception& ex) {
        Log().error("{} failed on '{}': {}", what, c->GetGameObject().Name(), ex.what());
    } catch (...) {
        Log().error("{} failed on '{}'", what, c->GetGameObject().Name());
    }
}

}  // namespace

// One counter serves the object and component slots of all engines in the process, so an id kept
// from an earlier engine does not match a slot of a later one until the counter wraps. The
// increment is atomic, so threads stamping at once get different numbers.
std::uint32_t FreshGeneration() {
    static std::atomic<std::uint32_t> counter{0};
    std::uint32_t g = ++counter;
    while (g == 0) {  // after 2^32 stamps: skip the null generation
        g = ++counter;
    }
    return g;
}

// The routines and tweens are built on _time, and the audio system receives this engine before the
// body has run, when it has no clock and is not yet current. An explicit lane count is capped at
// 4; an unknown core count reads as 0 and gives one lane.
Engine::Engine(EngineOptions options)
    : _options(std::move(options)),
      _scenes(),
      _coroutines(_time),
      _tweens(_time),
      _random(_options.Seed),
      _audio(std::make_unique<AudioSystem>(*this)) {
    // A second lane pays only where it does not take a core from the stepping thread.
    _stepLanes = _options.StepLanes > 0                     ? std::min(_options.StepLanes, 4)
                 : std::thread::hardware_concurrency() >= 4 ? 2
                                                            : 1;
    // _virtualClock is a plain pointer into the clock that _clock owns. It stays null for a
    // supplied time source, which is how Step() knows whether it has to move time itself.
    if (_options.TimeSource) {
        _clock = std::move(_options.TimeSource);
    } else {
        auto vc = std::make_unique<VirtualClock>();
        _virtualClock = vc.get();
        _clock = std::move(vc);
    }
    // Written as a negation so that NaN is replaced too, not just zero and negative values.
    if (!(_options.FrameSeconds > 0.0)) {
        _options.FrameSeconds = 1.0 / 60.0;
    }
    if (_options.MaxFixedStepsPerFrame < 1) {
        _options.MaxFixedStepsPerFrame = 1;
    }
    _startNanos = _lastNanos = _clock->NowNanos();
    static std::atomic<std::uint64_t> serials{0};
    _serial = ++serials;
    _previous = g_current.exchange(this);
}

Engine::~Engine() {
    // Tear the world down with its callbacks, so components unsubscribe as usual; they
    // run with this engine current even if another one was made after it.
    Engine* outer = g_current.exchange(this);
    for (auto& worker : _stepWorkers) {
        if (worker != nullptr) {
            worker->Wait();  // a step that threw may have left work running
        }
    }
    _besideStep.clear();
    // Destroy only marks and queues, so _creationOrder does not change under this walk. Roots are
    // enough because each takes its descendants along; objects kept across scene loads go here as
    // well.
    for (GameObjectId id : _creationOrder) {
        if (GameObject* o = Resolve(id); o != nullptr && o->GetTransform().Parent() == nullptr) {
            Destroy(o);
        }
    }
    SweepDestroyed();
    _audio.reset();
    // If this engine was the current one, the engine it replaced becomes current again; otherwise
    // the current one stays.
    g_current = outer == this ? _previous : outer;
}

Engine* Engine::Current() {
    return g_current;
}

Engine& Engine::Get() {
    Engine* e = g_current.load();
    if (e == nullptr) {
        Log().critical("engine used before an engine::Engine was created");
        std::abort();
    }
    return *e;
}

// --- tables ---------------------------------------------------------------------------

GameObject* Engine::CreateGameObject(std::string name, GameObject* parent) {
    std::uint32_t index;
    // A freed slot was restamped when its object died, so reusing the index cannot revive old ids.
    // If the object {3, 17} dies and slot 3 is stamped 42, the next object there is {3, 42} and
    // {3, 17} resolves to null.
    if (!_freeObjects.empty()) {
        index = _freeObjects.back();
        _freeObjects.pop_back();
    } else {
        index = static_cast<std::uint32_t>(_objects.size());
        _objects.emplace_back();
    }
    ObjectSlot& slot = _objects[index];
    slot.Object.reset(new GameObject(std::move(name)));
    GameObject* o = slot.Object.get();
    o->_id = GameObjectId{index, slot.Generation};
    // Slots are reused in any order, so creation order needs its own list; Find and RootObjects
    // depend on it.
    _creationOrder.push_back(o->_id);
    ++_liveObjects;
    if (parent != nullptr) {
        o->GetTransform().SetParent(&parent->GetTransform(), false);
    }
    return o;
}

// A null, out-of-range or outdated id gives nullptr. An object marked for destroy still resolves
// until the sweep frees it, so callers that must skip dying objects check _destroying themselves.
GameObject* Engine::Resolve(GameObjectId id) const {
    if (id.IsNull() || id.Index >= _objects.size()) {
        return nullptr;
    }
    const ObjectSlot& slot = _objects[id.Index];
    return slot.Generation == id.Generation ? slot.Object.get() : nullptr;
}

Component* Engine::Resolve(ComponentId id) const {
    if (id.IsNull() || id.Index >= _components.size()) {
        return nullptr;
    }
    const ComponentSlot& slot = _components[id.Index];
    return slot.Generation == id.Generation ? slot.Pointer : nullptr;
}

// The id and the list entries exist before Awake runs, so Awake can already be found by id and may
// create further components. Awake runs even on an inactive component, while Start waits in
// _pendingStart. Each component joins all three phase lists; ForEachInPhase takes it out of those
// it does not use.
void Engine::RegisterComponent(Component* c) {
    std::uint32_t index;
    if (!_freeComponents.empty()) {
        index = _freeComponents.back();
        _freeComponents.pop_back();
    } else {
        index = static_cast<std::uint32_t>(_components.size());
        _components.emplace_back();
    }
    _components[index].Pointer = c;
    c->_id = ComponentId{index, _components[index].Generation};
    _running.push_back(c->_id);
    _fixedUpdates.push_back(c->_id);
    _updates.push_back(c->_id);
    _lateUpdates.push_back(c->_id);
    _pendingStart.push_back(c->_id);
    Guard(c, "Awake", [&] { c->Awake(); });
    ActivateComponent(c);
}

// _enableCalled keeps OnEnable and OnDisable in pairs. It changes before the callback, so a
// callback that leads back here does not trigger a second call, and a component that never got
// OnEnable gets no OnDisable.
void Engine::ActivateComponent(Component* c) {
    if (c->_enableCalled || !c->IsActiveAndEnabled() || c->IsDestroying()) {
        return;
    }
    c->_enableCalled = true;
    Guard(c, "OnEnable", [&] { c->OnEnable(); });
}

void Engine::DeactivateComponent(Component* c) {
    if (!c->_enableCalled) {
        return;
    }
    c->_enableCalled = false;
    Guard(c, "OnDisable", [&] { c->OnDisable(); });
}

GameObject* Engine::Find(std::string_view name) const {
    for (GameObjectId id : _creationOrder) {
        GameObject* o = Resolve(id);
        if (o != nullptr && !o->_destroying && o->Name() == name && o->ActiveInHierarchy()) {
            return o;
        }
    }
    return nullptr;
}

// Unlike Find, this also returns inactive roots and roots that are marked but not yet swept.
std::vector<GameObject*> Engine::RootObjects() const {
    std::vector<GameObject*> roots;
    for (GameObjectId id : _creationOrder) {
        GameObject* o = Resolve(id);
        if (o != nullptr && o->GetTransform().Parent() == nullptr) {
            roots.push_back(o);
        }
    }
    return roots;
}

void Engine::DontDestroyOnLoad(GameObject* object) {
    if (object != nullptr) {
        // The whole tree survives with its root, so the mark goes on the root.
        object->GetTransform().Root()->GetGameObject()._keepAcrossLoads = true;
    }
}

// --- destroy --------------------------------------------------------------------------

void Engine::MarkTree(GameObject& o) {
    // Marking the whole tree at once makes a later Destroy on any descendant do nothing, so the
    // tree is queued once, through its root.
    o._destroying = true;
    for (Transform* child : o.GetTransform().Children()) {
        MarkTree(child->GetGameObject());
    }
}
void Engine::CollectTree(GameObject& o, std::vector<GameObject*>& out) {
    // Parents come before their children in the list; DestroyObjectNow relies on this when it
    // walks the result backwards.
    out.push_back(&o);
    for (Transform* child : o.GetTransform().Children()) {
        CollectTree(child->GetGameObject(), out);
    }
}

void Engine::Destroy(GameObject* object) {
    // The id is read from the object itself, so the pointer must still be alive. The Resolve check
    // turns away objects that are not in this engine's table.
    if (object == nullptr || Resolve(object->Id()) != object || object->_destroying) {
        return;
    }
    MarkTree(*object);
    _destroyObjects.push_back(object->Id());
}

void Engine::Destroy(Component* component) {
    if (component == nullptr || Resolve(component->Id()) != component || component->_destroying) {
        return;
    }
    component->_destroying = true;
    _destroyComponents.push_back(component->Id());
}

// Removes a single component from an object that lives on. The callbacks run while the id still
// resolves, and routines are stopped after them, so one started in OnDestroy ends too. Erasing
// from the owner's list comes last because it frees the component.
void Engine::DestroyComponentNow(Component* c) {
    DeactivateComponent(c);
    Guard(c, "OnDestroy", [&] { c->OnDestroy(); });
    _coroutines.StopAll(c->Id());
    ComponentSlot& slot = _components[c->Id().Index];
    slot.Pointer = nullptr;
    slot.Generation = FreshGeneration();
    _freeComponents.push_back(c->Id().Index);
    _removedSinceCompaction = true;
    auto& list = c->_owner->_components;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->get() == c) {
            list.erase(it);  // deletes the component
            break;
        }
    }
}

void Engine::DestroyObjectNow(GameObject* root) {
    // Callbacks may add children to a dying object; walk again until nothing new shows up,
    // so no object is freed while still attached to a freed parent.
    std::vector<GameObject*> done;
    // If a root has one child and the child's OnDestroy adds another, the first pass finds two
    // fresh objects, the second one and the third none, so `done` ends with all three.
    for (;;) {
        std::vector<GameObject*> tree;
        CollectTree(*root, tree);
        std::vector<GameObject*> fresh;
        for (GameObject* o : tree) {
            if (!o->_destroyCallbacksDone) {
                fresh.push_back(o);
            }
        }
        if (fresh.empty()) {
            done = std::move(tree);
            break;
        }
        // Set before any callback, so a callback that destroys an object of this tree changes
        // nothing, and no object goes through the callbacks twice.
        for (GameObject* o : fresh) {
            o->_destroying = true;
            o->_destroyCallbacksDone = true;
        }
        // Every fresh object gets its OnDisable calls before the first OnDestroy. The loops use an
        // index and read the size again each time because a callback may add components and move
        // the vector.
        for (GameObject* o : fresh) {
            for (std::size_t i = 0; i < o->_components.size(); ++i) {
                DeactivateComponent(o->_components[i].get());
            }
        }
        for (GameObject* o : fresh) {
            for (std::size_t i = 0; i < o->_components.size(); ++i) {
                Component* c = o->_components[i].get();
                Guard(c, "OnDestroy", [&] { c->OnDestroy(); });
            }
        }
        if (_physics != nullptr) {
            for (GameObject* o : fresh) {
                _physics->OnObjectDestroyed(o->Id());
            }
        }
    }
    // A parent that survives must not keep the dead root in its child list.
    root->GetTransform().DetachFromParent();
    // Children first, so no freed object is ever reached through a parent's child list.
    for (auto it = done.rbegin(); it != done.rend(); ++it) {
        GameObject* o = *it;
        for (const auto& c : o->_components) {
            _coroutines.StopAll(c->Id());
            ComponentSlot& slot = _components[c->Id().Index];
            slot.Pointer = nullptr;
            slot.Generation = FreshGeneration();
            _freeComponents.push_back(c->Id().Index);
        }
        _tweens.KillTarget(o->Id());
        // The id is copied because the reset below frees the object that holds it. The slot is
        // restamped first, so code run by the object's destructor already finds the id outdated.
        const GameObjectId id = o->Id();
        ObjectSlot& slot = _objects[id.Index];
        slot.Generation = FreshGeneration();
        slot.Object.reset();
        _freeObjects.push_back(id.Index);
        --_liveObjects;
        _removedSinceCompaction = true;
    }
}

void Engine::SweepDestroyed() {
    // OnDestroy may destroy more; a few rounds settle every chain a game builds.
    for (int round = 0; round < 64 && (!_destroyObjects.empty() || !_destroyComponents.empty());
         ++round) {
        // The queues are moved out before any callback runs, so whatever OnDestroy destroys lands
        // in empty lists and waits for the next round. Anything left after the last round stays
        // queued for the next sweep.
        auto components = std::move(_destroyComponents);
        _destroyComponents.clear();
        auto objects = std::move(_destroyObjects);
        _destroyObjects.clear();
        for (ComponentId id : components) {
            Component* c = Resolve(id);
            // A component whose object is dying too is left to DestroyObjectNow, which runs its
            // callbacks together with the rest of the tree.
            if (c != nullptr && !c->_owner->_destroying) {
                DestroyComponentNow(c);
            }
        }
        for (GameObjectId id : objects) {
            // Null when a tree destroyed earlier in this round already included the object, as
            // when a child and then its parent were both queued.
            if (GameObject* o = Resolve(id)) {
                DestroyObjectNow(o);
            }
        }
    }
    if (!_removedSinceCompaction) {
        return;  // the lists hold no stale ids; most frames destroy nothing
    }
    _removedSinceCompaction = false;
    const auto stale = [this](ComponentId id) { return Resolve(id) == nullptr; };
    std::erase_if(_running, stale);
    std::erase_if(_fixedUpdates, stale);
    std::erase_if(_updates, stale);
    std::erase_if(_lateUpdates, stale);
    std::erase_if(_pendingStart, stale);
    std::erase_if(_creationOrder, [this](GameObjectId id) { return Resolve(id) == nullptr; });
}

// --- loop -----------------------------------------------------------------------------

template <typename Fn>
void Engine::ForEachInPhase(std::vector<ComponentId>& list, unsigned char phase, Fn&& fn) {
    // Components added during this pass wait for their Start; ids keep the walk safe
    // while the list grows.
    const std::size_t count = list.size();
    bool unused = false;
    // The entry is read again by index on each turn because a callback may register components and
    // move the list. Destroys wait for the sweep, so the component can still be read after its
    // callback.
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = Resolve(list[i]);
        if (c != nullptr && c->_started && !c->IsDestroying() && c->IsActiveAndEnabled()) {
            fn(c);
            unused = unused || (c->_unusedPhases & phase) != 0;
        }
    }
    if (unused) {
        // Entries are removed after the walk so that its indexes stay right. Ids that no longer
        // resolve are left for the sweep, and a removed component stays in _running, so
        // application notifications still reach it.
        std::erase_if(list, [this, phase](ComponentId id) {
            const Component* c = Resolve(id);
            return c != nullptr && (c->_unusedPhases & phase) != 0;
        });
    }
}

// The size is read on every turn, so a component created by another's Start gets its own Start in
// the same pass. Inactive ones stay in the list and start in the first pass that finds them
// active.
void Engine::RunPendingStarts() {
    for (std::size_t i = 0; i < _pendingStart.size(); ++i) {
        Component* c = Resolve(_pendingStart[i]);
        if (c == nullptr || c->_started || c->IsDestroying() || !c->IsActiveAndEnabled()) {
            continue;
        }
        c->_started = true;
        Guard(c, "Start", [&] { c->Start(); });
    }
    std::erase_if(_pendingStart, [this](ComponentId id) {
        Component* c = Resolve(id);
        return c == nullptr || c->_started;
    });
}

float Engine::FixedStepAlpha() const {
    const double fixedNanos = static_cast<double>(_time.FixedDeltaTime) * 1e9;
    if (!(fixedNanos > 0.0)) {
        return 0.0f;
    }
    // With a step of 0.02 s and 5,000,000 ns left over, the result is about 0.25. The clamp
    // matters when the step length or the leftover was changed since the last frame; 0.999999
    // keeps the result below 1 as a float.
    const double alpha = static_cast<double>(_fixedAccumNanos) / fixedNanos;
    return static_cast<float>(alpha < 0.0 ? 0.0 : (alpha >= 1.0 ? 0.999999 : alpha));
}

void Engine::SetFrameSeconds(double seconds) {
    if (seconds > 0.0 && std::isfinite(seconds)) {
        _options.FrameSeconds = seconds;
    }
}

LoopClock Engine::SaveLoopClock() const {
    LoopClock clock;
    clock.Time = _time.Time;
    clock.UnscaledTime = _time.UnscaledTime;
    clock.FixedAccumNanos = _fixedAccumNanos;
    clock.FixedDeltaTime = _time.FixedDeltaTime;
    clock.TimeScale = _time.TimeScale;
    clock.MaxFixedStepsPerFrame = _options.MaxFixedStepsPerFrame;
    return clock;
}

// The leftover fixed time is restored with the rest, so physics steps fall on the same frames as
// after the save. The frame count and the fixed tick count are not touched.
void Engine::RestoreLoopClock(const LoopClock& clock) {
    _time.Time = clock.Time;
    _time.UnscaledTime = clock.UnscaledTime;
    _fixedAccumNanos = clock.FixedAccumNanos;
    _time.FixedDeltaTime = clock.FixedDeltaTime;
    _time.TimeScale = clock.TimeScale;
    _options.MaxFixedStepsPerFrame = clock.MaxFixedStepsPerFrame;
    _lastNanos = _clock->NowNanos();
}

void Engine::RunFrame() {
    Engine* outer = g_current.exchange(this);

    const std::int64_t now = _clock->NowNanos();
    const auto maxFrame = static_cast<std::int64_t>(_options.MaxFrameSeconds * 1e9);
    std::int64_t real = now - _lastNanos;
    // A clock that went backwards counts as no time at all.
    real = real < 0 ? 0 : (real > maxFrame ? maxFrame : real);
    _lastNanos = now;

    const auto fixedNanos = static_cast<std::int64_t>(std::llround(_time.FixedDeltaTime * 1e9));
    const auto scaled = static_cast<std::int64_t>(
        std::llround(static_cast<double>(real) * static_cast<double>(_time.TimeScale)));
    _time.FrameCount += 1;
    // Taken from the raw reading, so it runs on through a stall, while UnscaledTime adds only the
    // capped frame time.
    _time.RealtimeSinceStartup = static_cast<double>(now - _startNanos) * 1e-9;
    _time.UnscaledDeltaNanos = real;
    _time.FrameTimeScale = _time.TimeScale;
    _time.UnscaledDeltaTime = static_cast<float>(static_cast<double>(real) * 1e-9);
    _time.UnscaledTime += static_cast<double>(real) * 1e-9;
    _time.DeltaTime = static_cast<float>(static_cast<double>(scaled) * 1e-9);
    _time.Time += static_cast<double>(scaled) * 1e-9;

    // The number of steps is settled before any callback, so a time scale changed during this
    // frame counts from the next one. With a 0.02 s step and frames of 16,666,667 ns, the first
    // frame runs no step and the second reaches 33,333,334 ns, runs one and keeps 13,333,334.
    _fixedAccumNanos += scaled;
    std::int64_t steps = _fixedAccumNanos / fixedNanos;
    if (steps > _options.MaxFixedStepsPerFrame) {
        // Catch-up is capped: owed time beyond the cap is dropped, not carried, so one
        // slow frame cannot snowball into ever longer frames.
        steps = _options.MaxFixedStepsPerFrame;
        // With 250,000,000 ns owed, a step of 20,000,000 and a cap of 5, twelve steps are due. The
        // remainder of 10,000,000 plus five steps makes 110,000,000, and the subtraction below
        // leaves 10,000,000: the part-step survives, the seven extra steps do not.
        _fixedAccumNanos = _fixedAccumNanos % fixedNanos + steps * fixedNanos;
    }
    _fixedAccumNanos -= steps * fixedNanos;

    // Input and queued calls come before the fixed steps, so FixedUpdate and Update of this same
    // frame see their results.
    if (_inputHook) {
        _inputHook();
    }
    _queue.Drain();

    for (std::int64_t s = 0; s < steps; ++s) {
        RunPendingStarts();
        _time.InFixedStep = true;
        ForEachInPhase(_fixedUpdates, Component::kFixedUpdatePhase,
                       [](Component* c) { Guard(c, "FixedUpdate", [&] { c->FixedUpdate(); }); });
        _time.FixedTicks += 1;
        // A product rather than a running sum, so rounding errors do not pile up. FixedUpdate sees
        // the time before its step, contact callbacks the time after it.
        _time.FixedTime = static_cast<double>(_time.FixedTicks) * _time.FixedDeltaTime;
        StepPhysics();
        _time.InFixedStep = false;
    }

    RunPendingStarts();
    ForEachInPhase(_updates, Component::kUpdatePhase,
                   [](Component* c) { Guard(c, "Update", [&] { c->Update(); }); });
    // Routines and tweens move things after Update, so LateUpdate and the render hook see where
    // they ended up.
    _coroutines.ResumeFrameWaits();
    _tweens.Tick();
    ForEachInPhase(_lateUpdates, Component::kLateUpdatePhase,
                   [](Component* c) { Guard(c, "LateUpdate", [&] { c->LateUpdate(); }); });
    if (_renderHook) {
        _renderHook();
    }
    _coroutines.ResumeEndOfFrame();
    SweepDestroyed();
    // The load comes last, when none of this frame's callbacks is still running on objects it will
    // remove.
    ApplyPendingLoad();

    g_current = outer;
}

// The lane is later used as an index into the batches, so a wrong number is logged and replaced
// here.
int Engine::CheckedLane(int lane) const {
    if (lane < 0 || lane >= _stepLanes) {
        Log().error("step work for lane {} of {}: run on lane 0", lane, _stepLanes);
        return 0;
    }
    return lane;
}

void Engine::RunBesideNextPhysicsStep(ComponentId owner, std::function<void()> work, int lane) {
    lane = CheckedLane(lane);
    if (work) {
        _besideStep.push_back({owner, lane, std::move(work)});
    }
}

void Engine::RunBeforeNextPhysicsStep(ComponentId owner, std::function<void()> work, int lane) {
    lane = CheckedLane(lane);
    if (work) {
        _beforeStep.push_back({owner, lane, std::move(work)});
    }
}

void Engine::FinishBeforeNextPhysicsStep(ComponentId owner, std::function<void()> work) {
    if (work) {
        _finishBeforeStep.push_back({owner, 0, std::move(work)});
    }
}

namespace {

// Waits for every lane's worker, also when the work in between throws: no game code may run
// beside them.
struct WaitForWorkers {
    std::vector<std::unique_ptr<StepWorker>>& Workers;
    // StepPhysics calls this itself before it delivers events; the destructor covers the paths
    // that leave early.
    void Wait() {
        for (auto& worker : Workers) {
            if (worker != nullptr) {
                worker->Wait();
            }
        }
    }
    ~WaitForWorkers() { Wait(); }
};

}  // namespace

// Must run before StartLane, which indexes the worker slots sized here; new slots are null until a
// lane has work. Order within a lane is kept. The list is emptied before the work starts, so
// pieces queued during contact events wait for the next step.
std::vector<std::vector<std::function<void()>>> Engine::TakeLaneBatches(
    std::vector<BesideStep>& pieces) {
    std::vector<std::vector<std::function<void()>>> batches(_stepLanes);
    for (BesideStep& piece : pieces) {
        if (Resolve(piece.Owner) != nullptr) {
            batches[piece.Lane].push_back(std::move(piece.Work));
        }
    }
    pieces.clear();
    _stepWorkers.resize(_stepLanes);
    return batches;
}

void Engine::StartLane(int lane, std::vector<std::function<void()>> batch) {
    if (batch.empty()) {
        return;
    }
    if (_stepWorkers[lane] == nullptr) {
        _stepWorkers[lane] = std::make_unique<StepWorker>();
    }
    _stepWorkers[lane]->Start(std::move(batch));
}

void Engine::RunBeforeStepWork() {
    if (_beforeStep.empty() && _finishBeforeStep.empty()) {
        return;
    }
    std::vector<std::vector<std::function<void()>>> batches = TakeLaneBatches(_beforeStep);
    {
        // The inner scope ends only when all lanes are done, so the finishing pieces below can use
        // what they produced.
        WaitForWorkers wait{_stepWorkers};
        for (int lane = 1; lane < _stepLanes; ++lane) {
            StartLane(lane, std::move(batches[lane]));
        }
        // The main thread would only wait: it takes lane 0 itself.
        for (const auto& work : batches[0]) {
            StepWorker::RunGuarded(work);
        }
    }
    // Pieces may hand over more finishing work; it runs in this same pass.
    for (std::size_t i = 0; i < _finishBeforeStep.size(); ++i) {
        if (Resolve(_finishBeforeStep[i].Owner) != nullptr) {
            // Moved into a local first: the piece may queue another one, and the growing vector
            // would move the function while it runs.
            std::function<void()> work = std::move(_finishBeforeStep[i].Work);
            StepWorker::RunGuarded(work);
        }
    }
    _finishBeforeStep.clear();
}

void Engine::StepPhysics() {
    RunBeforeStepWork();
    if (_besideStep.empty()) {
        if (_physics != nullptr) {
            _physics->Step(_time.FixedDeltaTime);
            _physics->DispatchEvents();
        }
        return;
    }
    std::vector<std::vector<std::function<void()>>> batches = TakeLaneBatches(_besideStep);
    // Here lane 0 gets a worker too, because the main thread is busy with the physics step.
    for (int lane = 0; lane < _stepLanes; ++lane) {
        StartLane(lane, std::move(batches[lane]));
    }
    WaitForWorkers wait{_stepWorkers};
    if (_physics == nullptr) {
        wait.Wait();
        return;
    }
    _physics->Step(_time.FixedDeltaTime);
    // Contact callbacks are game code and may touch the data the lanes work on, so the lanes must
    // finish first.
    wait.Wait();
    _physics->DispatchEvents();
}

void Engine::Step() {
    // With a supplied time source nothing is advanced, and the frame takes whatever time that
    // clock shows. At the default frame time the virtual clock moves 16,666,667 ns.
    if (_virtualClock != nullptr) {
        _virtualClock->AdvanceNanos(
            static_cast<std::int64_t>(std::llround(_options.FrameSeconds * 1e9)));
    }
    RunFrame();
}

void Engine::RunFrames(int frames) {
    for (int i = 0; i < frames; ++i) {
        Step();
    }
}

void Engine::RunSeconds(double seconds) {
    // The nanosecond of slack keeps a rounding error in the summed time from costing an extra
    // frame. The sum counts capped frame times, so a stall adds no more than MaxFrameSeconds.
    const double target = _time.UnscaledTime + seconds - 1e-9;
    while (_time.UnscaledTime < target) {
        Step();
    }
}

void Engine::ApplyPendingLoad() {
    const std::string name = _scenes.TakePending();
    if (name.empty()) {
        return;
    }
    for (GameObjectId id : _creationOrder) {
        GameObject* o = Resolve(id);
        if (o != nullptr && o->GetTransform().Parent() == nullptr && !o->_keepAcrossLoads) {
            Destroy(o);
        }
    }
    // The old scene is gone, its OnDestroy calls included, before the new one is built, so the
    // builder finds only the roots that were kept.
    SweepDestroyed();
    _scenes.Build(name);
}

// --- application notifications --------------------------------------------------------

void Engine::NotifyPause(bool paused) {
    // Walks _running, since the phase lists lose components that do not use the phase. The count
    // is taken first, so components created by a callback are not notified in this pass.
    // Components that have not started yet are included.
    const std::size_t count = _running.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = Resolve(_running[i]);
        if (c != nullptr && c->IsActiveAndEnabled() && !c->IsDestroying()) {
            Guard(c, "OnApplicationPause", [&] { c->OnApplicationPause(paused); });
        }
    }
}

void Engine::NotifyFocus(bool focused) {
    const std::size_t count = _running.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = Resolve(_running[i]);
        if (c != nullptr && c->IsActiveAndEnabled() && !c->IsDestroying()) {
            Guard(c, "OnApplicationFocus", [&] { c->OnApplicationFocus(focused); });
        }
    }
}

void Engine::NotifyQuit() {
    const std::size_t count = _running.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = Resolve(_running[i]);
        if (c != nullptr && c->IsActiveAndEnabled() && !c->IsDestroying()) {
            Guard(c, "OnApplicationQuit", [&] { c->OnApplicationQuit(); });
        }
    }
}

// --- free functions -------------------------------------------------------------------

GameObject* ResolveObject(GameObjectId id) {
    // Without a current engine the free functions return null or do nothing, whereas Engine::Get()
    // aborts.
    Engine* e = g_current.load();
    return e != nullptr ? e->Resolve(id) : nullptr;
}

Component* ResolveComponent(ComponentId id) {
    Engine* e = g_current.load();
    return e != nullptr ? e->Resolve(id) : nullptr;
}

void Destroy(GameObject* object) {
    if (Engine* e = g_current.load()) {
        e->Destroy(object);
    }
}

void Destroy(Component* component) {
    if (Engine* e = g_current.load()) {
        e->Destroy(component);
    }
}

void DontDestroyOnLoad(GameObject* object) {
    if (Engine* e = g_current.load()) {
        e->DontDestroyOnLoad(object);
    }
}

GameObject* Find(std::string_view name) {
    Engine* e = g_current.load();
    return e != nullptr ? e->Find(name) : nullptr;
}

}  // namespace engine
