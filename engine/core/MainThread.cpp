// Main-thread queue: a mutex-guarded vector swapped out whole before running.
#include "engine/core/MainThread.h"

#include <exception>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

// Moves callbacks from a posting thread into the current engine's queue, where Drain takes them
// out in order and runs them. The mutex guards the vector alone and is never held while a callback
// runs.
void MainThread::Post(std::function<void()> fn) {
    if (Engine* e = Engine::Current()) {
        e->Queue().Enqueue(std::move(fn));
        return;
    }
    Log().warn("MainThread::Post: no engine is running; callback dropped");
}

void MainThread::Enqueue(std::function<void()> fn) {
    if (!fn) {
        return;
    }
    std::lock_guard lock(_mutex);
    _queue.push_back(std::move(fn));
}

std::size_t MainThread::Drain() {
    std::vector<std::function<void()>> batch;
    {
        // Holding the lock only for the swap lets a callback Enqueue without deadlock; its entry
        // lands in the emptied _queue.
        std::lock_guard lock(_mutex);
        batch.swap(_queue);
    }
    for (auto& fn : batch) {
        try {
            fn();
        } catch (const std::exception& ex) {
            Log().error("main-thread callback failed: {}", ex.what());
        }
    }
    // Callbacks that threw are counted too.
    return batch.size();
}

std::size_t MainThread::Pending() const {
    std::lock_guard lock(_mutex);
    return _queue.size();
}

}  // namespace engine
