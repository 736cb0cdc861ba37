// Routine scheduler: slots with generations so a stale CoroutineId never stops a newer
// routine, and frames are destroyed only when not inside resume().
#include "engine/routine/CoroutineScheduler.h"

#include <exception>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace engine {

// Keeps coroutine frames in reusable slots and drives each one from wait to wait. Start places a
// frame in a slot, and Resume runs it to its next suspension and copies the wait found in the
// promise into the slot. ResumeFrameWaits and ResumeEndOfFrame later pick the slots whose wait is
// over and go back through Resume. Free destroys the frame and renews the slot's generation, which
// is what makes Find reject old ids. Stop and StopAll only flag a slot that is Running, and Resume
// acts on the flag once the frame has suspended.
CoroutineScheduler::~CoroutineScheduler() {
    for (Slot& s : _slots) {
        if (s.Handle) {
            s.Handle.destroy();
        }
    }
}

CoroutineId CoroutineScheduler::Start(Component* owner, Coroutine routine) {
    if (!routine.Valid()) {
        return {};
    }
    std::uint32_t index;
    // A reused slot already got a new generation in Free, so ids handed out for its previous
    // routine do not match this one.
    if (!_free.empty()) {
        index = _free.back();
        _free.pop_back();
    } else {
        index = static_cast<std::uint32_t>(_slots.size());
        _slots.emplace_back();
    }
    Slot& s = _slots[index];
    // Release empties the wrapper, so its destructor leaves the frame alone and the slot becomes
    // the owner.
    s.Handle = routine.Release();
    s.HasOwner = owner != nullptr;
    s.Owner = owner != nullptr ? owner->Id() : ComponentId{};
    s.Kind = WaitKind::None;
    s.StopRequested = false;
    // Taken before Resume, because a routine that finishes in its first step is freed there and
    // the slot's generation changes. The caller then gets an id that Find no longer matches.
    const CoroutineId id{index, s.Generation};
    Resume(index);  // the first step runs inside Start
    return id;
}

void CoroutineScheduler::Resume(std::uint32_t index) {
    Coroutine::HandleType h = _slots[index].Handle;
    _slots[index].Running = true;
    h.resume();
    // `_slots` may have grown during resume(); index again.
    Slot& s = _slots[index];
    s.Running = false;
    auto& promise = h.promise();
    // Tested before done(), since a routine that threw is also done and its error would otherwise
    // be dropped without a log line.
    if (promise.Error) {
        try {
            std::rethrow_exception(promise.Error);
        } catch (const std::exception& ex) {
            Log().error("coroutine failed: {}", ex.what());
        } catch (...) {
            Log().error("coroutine failed");
        }
        Free(index);
        return;
    }
    // The frame is suspended again here, so destroying it is allowed. This is where a routine that
    // stopped itself ends.
    if (h.done() || s.StopRequested) {
        Free(index);
        return;
    }
    s.Kind = promise.Kind;
    s.WaitFrame = _time->FrameCount;
    // Deadlines are absolute: at Time 12.0 a wait of 0.5 seconds is stored as 12.5. The other
    // kinds never read Deadline.
    switch (s.Kind) {
        case WaitKind::Seconds:
            s.Deadline = _time->Time + promise.Seconds;
            break;
        case WaitKind::SecondsRealtime:
            s.Deadline = _time->UnscaledTime + promise.Seconds;
            break;
        default:
            s.Deadline = 0.0;
            break;
    }
    promise.Kind = WaitKind::None;
}

// Needs a slot that is in use and whose frame is suspended. Freeing a slot twice would list its
// index twice in _free, and two routines could then be given the same slot.
void CoroutineScheduler::Free(std::uint32_t index) {
    Slot& s = _slots[index];
    if (s.Handle) {
        s.Handle.destroy();
    }
    s.Handle = {};
    s.Kind = WaitKind::None;
    s.HasOwner = false;
    s.StopRequested = false;
    s.Generation = FreshGeneration();
    _free.push_back(index);
}

CoroutineScheduler::Slot* CoroutineScheduler::Find(CoroutineId id) {
    if (id.IsNull() || id.Index >= _slots.size()) {
        return nullptr;
    }
    Slot& s = _slots[id.Index];
    // A free slot still carries a generation, so the handle is tested as well.
    return s.Generation == id.Generation && s.Handle ? &s : nullptr;
}

const CoroutineScheduler::Slot* CoroutineScheduler::Find(CoroutineId id) const {
    return const_cast<CoroutineScheduler*>(this)->Find(id);
}

void CoroutineScheduler::Stop(CoroutineId id) {
    Slot* s = Find(id);
    if (s == nullptr) {
        return;
    }
    if (s->Running) {
        s->StopRequested = true;  // cannot destroy a frame that is executing
        return;
    }
    Free(id.Index);
}

// HasOwner is compared too, because an ownerless routine stores a default ComponentId that could
// equal the argument.
void CoroutineScheduler::StopAll(ComponentId owner) {
    for (std::uint32_t i = 0; i < _slots.size(); ++i) {
        Slot& s = _slots[i];
        if (s.Handle && s.HasOwner && s.Owner == owner) {
            if (s.Running) {
                s.StopRequested = true;
            } else {
                Free(i);
            }
        }
    }
}

// True from Start until Free, so a routine that is merely waiting also counts as running.
bool CoroutineScheduler::IsRunning(CoroutineId id) const {
    return Find(id) != nullptr;
}

std::size_t CoroutineScheduler::RunningCount() const {
    std::size_t n = 0;
    for (const Slot& s : _slots) {
        n += s.Handle ? 1 : 0;
    }
    return n;
}

void CoroutineScheduler::ResumeFrameWaits() {
    // Slots appended during the pass are not visited. A routine started in a reused slot may be,
    // but its WaitFrame is the current frame: a wait begun in frame 10 is skipped until FrameCount
    // is 11, even one of 0 seconds.
    const std::size_t count = _slots.size();
    for (std::uint32_t i = 0; i < count; ++i) {
        {
            // This reference ends with its block, before IsReady and Resume, which can grow _slots
            // and move the slot.
            const Slot& s = _slots[i];
            if (!s.Handle || s.Running || s.WaitFrame >= _time->FrameCount ||
                s.Kind == WaitKind::EndOfFrame) {
                continue;  // a wait never ends in the frame it began
            }
            if (s.HasOwner) {
                Component* owner = ResolveComponent(s.Owner);
                if (owner == nullptr || owner->IsDestroying()) {
                    Free(i);  // its owner is gone: never resumed, its condition never asked
                    continue;
                }
            }
        }
        if (IsReady(i)) {
            Resume(i);
        }
    }
}

bool CoroutineScheduler::IsReady(std::uint32_t index) {
    const Slot& s = _slots[index];
    switch (s.Kind) {
        case WaitKind::NextFrame:
            return true;
        case WaitKind::Seconds:
            return _time->Time >= s.Deadline;
        case WaitKind::SecondsRealtime:
            return _time->UnscaledTime >= s.Deadline;
        case WaitKind::Until: {
            // The condition may start routines and grow _slots; the promise stays put.
            const Coroutine::HandleType h = s.Handle;
            try {
                const auto& condition = h.promise().Condition;
                // An empty condition counts as met.
                return !condition || condition();
            } catch (const std::exception& ex) {
                Log().error("coroutine wait condition failed: {}", ex.what());
                if (_slots[index].Handle == h) {
                    Free(index);
                }
                // The routine ends with its failed condition, and false keeps ResumeFrameWaits
                // from resuming the slot.
                return false;
            }
        }
        default:
            return false;
    }
}

// WaitFrame is not compared here, so a wait begun earlier in the same frame ends in this pass. A
// routine that waits for the end of frame again when resumed has had its turn and continues in the
// next pass.
void CoroutineScheduler::ResumeEndOfFrame() {
    const std::size_t count = _slots.size();
    for (std::uint32_t i = 0; i < count; ++i) {
        Slot& s = _slots[i];
        if (!s.Handle || s.Running || s.Kind != WaitKind::EndOfFrame) {
            continue;
        }
        if (s.HasOwner) {
            Component* owner = ResolveComponent(s.Owner);
            if (owner == nullptr || owner->IsDestroying()) {
                Free(i);
                continue;
            }
        }
        Resume(i);
    }
}

CoroutineId StartCoroutine(Component& owner, Coroutine routine) {
    return Engine::Get().Coroutines().Start(&owner, std::move(routine));
}

void StopCoroutine(CoroutineId id) {
    // Stopping does nothing when there is no current engine.
    if (Engine* e = Engine::Current()) {
        e->Coroutines().Stop(id);
    }
}

}  // namespace engine
