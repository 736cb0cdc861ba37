// A background thread that runs one batch of work at a time, handed over and waited for by
// the loop: work that overlaps the physics step instead of following it.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

class StepWorker {
public:
    StepWorker() = default;
    ~StepWorker();
    StepWorker(const StepWorker&) = delete;
    StepWorker& operator=(const StepWorker&) = delete;

    // Starts running `batch` in order on the worker thread (started on first use). The
    // previous batch is waited for first. An empty batch is not handed over.
    void Start(std::vector<std::function<void()>> batch);
    // Blocks until the batch handed over last has run; returns at once when none is out.
    void Wait();
    // Runs one piece of step work on the calling thread: a failure is logged, not thrown.
    static void RunGuarded(const std::function<void()>& work);

private:
    void Loop();

    std::thread _thread;
    std::mutex _mutex;
    std::condition_variable _wake;
    std::condition_variable _done;
    std::vector<std::function<void()>> _batch;
    bool _hasBatch = false;     // guarded by _mutex
    bool _stop = false;         // guarded by _mutex
    bool _outstanding = false;  // main thread only
};

}  // namespace engine
