// The step worker's thread: waits for a batch, runs it, reports back.
#include "engine/core/StepWorker.h"

#include <exception>

#include "engine/core/Log.h"

namespace engine {

// A failure is logged, never thrown: one failing piece must neither take the worker down nor
// keep the rest of its batch from running.
void StepWorker::RunGuarded(const std::function<void()>& work) {
    try {
        work();
    } catch (const std::exception& e) {
        Log().error("work on a physics step lane failed: {}", e.what());
    } catch (...) {
        Log().error("work on a physics step lane failed");
    }
}

StepWorker::~StepWorker() {
    if (!_thread.joinable()) {
        return;
    }
    {
        std::lock_guard lock(_mutex);
        _stop = true;
    }
    _wake.notify_one();
    _thread.join();
}

void StepWorker::Start(std::vector<std::function<void()>> batch) {
    Wait();
    if (batch.empty()) {
        return;
    }
    if (!_thread.joinable()) {
        _thread = std::thread([this] { Loop(); });
    }
    {
        std::lock_guard lock(_mutex);
        _batch = std::move(batch);
        _hasBatch = true;
    }
    _outstanding = true;
    _wake.notify_one();
}

void StepWorker::Wait() {
    if (!_outstanding) {
        return;
    }
    std::unique_lock lock(_mutex);
    _done.wait(lock, [this] { return !_hasBatch; });
    _outstanding = false;
}

void StepWorker::Loop() {
    std::unique_lock lock(_mutex);
    for (;;) {
        _wake.wait(lock, [this] { return _hasBatch || _stop; });
        if (_stop) {
            return;
        }
        std::vector<std::function<void()>> batch = std::move(_batch);
        lock.unlock();
        for (const auto& work : batch) {
            RunGuarded(work);
        }
        batch.clear();  // captured state goes away on this thread, before the loop goes on
        lock.lock();
        _hasBatch = false;
        _done.notify_one();
    }
}

}  // namespace engine
