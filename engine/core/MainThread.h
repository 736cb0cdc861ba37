// Hands work from any thread to the main thread: Post queues, the loop drains the queue
// once per frame (callbacks posted while draining run next frame).
#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace engine {

class MainThread {
public:
    // Queues `fn` on the current engine; dropped with a log line when no engine runs.
    static void Post(std::function<void()> fn);

    void Enqueue(std::function<void()> fn);
    // Runs what was queued before the call; answers how many ran.
    std::size_t Drain();
    std::size_t Pending() const;

private:
    mutable std::mutex _mutex;
    std::vector<std::function<void()>> _queue;
};

}  // namespace engine
