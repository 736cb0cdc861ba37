// Runs routines for their owning components: resumes each one when its wait is over and
// drops it, without resuming, once its owner is destroyed or it is stopped.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/routine/Coroutine.h"
#include "engine/time/Time.h"

namespace engine {

class Component;

class CoroutineScheduler {
public:
    explicit CoroutineScheduler(const TimeState& time) : _time(&time) {}
    CoroutineScheduler(const CoroutineScheduler&) = delete;
    CoroutineScheduler& operator=(const CoroutineScheduler&) = delete;
    ~CoroutineScheduler();

    // Runs the routine's first step at once; later steps follow its waits. `owner` may be
    // nullptr for a routine that lives as long as the engine.
    CoroutineId Start(Component* owner, Coroutine routine);
    // Stops a waiting routine (a routine may stop itself; it ends at its next wait).
    void Stop(CoroutineId id);
    void StopAll(ComponentId owner);
    bool IsRunning(CoroutineId id) const;
    std::size_t RunningCount() const;

    // Called by the loop: after Update (timed and next-frame waits) and after render.
    void ResumeFrameWaits();
    void ResumeEndOfFrame();

private:
    struct Slot {
        Coroutine::HandleType Handle{};
        ComponentId Owner{};
        bool HasOwner = false;
        bool Running = false;  // inside resume()
        bool StopRequested = false;
        WaitKind Kind = WaitKind::None;
        double Deadline = 0.0;
        std::int64_t WaitFrame = 0;  // frame in which the current wait began
        std::uint32_t Generation = FreshGeneration();
    };

    void Resume(std::uint32_t index);
    bool IsReady(std::uint32_t index);
    void Free(std::uint32_t index);
    Slot* Find(CoroutineId id);
    const Slot* Find(CoroutineId id) const;

    std::vector<Slot> _slots;
    std::vector<std::uint32_t> _free;
    const TimeState* _time;
};

// Convenience for component code: starts `routine` owned by `owner` on the current engine.
CoroutineId StartCoroutine(Component& owner, Coroutine routine);
void StopCoroutine(CoroutineId id);

}  // namespace engine
