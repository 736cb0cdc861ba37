// Worker pool for blocking requests.
#include "engine/net/HttpWorkers.h"

#include "engine/core/MainThread.h"

namespace engine::net {

// Runs queued requests on a fixed set of threads that share one mutex-guarded queue. Send appends
// a job and wakes one worker, which takes the oldest, performs it with the blocking HttpSend and
// passes the completion with its response to the poster. The destructor sets the stop flag,
// empties the queue and joins the threads.
HttpWorkers::HttpWorkers(int threads, Poster post)
    : _post(post ? std::move(post)
                 : Poster([](std::function<void()> fn) { MainThread::Post(std::move(fn)); })) {
    // Before the threads: the process-wide pool must be gone before TLS is cleaned up at exit.
    PrepareHttp();
    for (int i = 0; i < std::max(1, threads); ++i) {
        _threads.emplace_back([this] { Run(); });
    }
}

HttpWorkers::~HttpWorkers() {
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
        _jobs.clear();
    }
    // Wakes every worker, since one left asleep would never see the flag and its join would hang.
    _wake.notify_all();
    for (auto& t : _threads) {
        t.join();
    }
}

HttpWorkers& HttpWorkers::Shared() {
    static HttpWorkers shared;
    return shared;
}

void HttpWorkers::Get(HttpRequest request, Completion onMainThread) {
    request.Method = HttpMethod::Get;
    Send(std::move(request), std::move(onMainThread));
}

void HttpWorkers::Send(HttpRequest request, Completion onMainThread) {
    {
        std::lock_guard lock(_mutex);
        if (_stopping) {
            return;
        }
        _jobs.push_back({std::move(request), std::move(onMainThread)});
    }
    _wake.notify_one();
}

size_t HttpWorkers::Queued() const {
    std::lock_guard lock(_mutex);
    return _jobs.size();
}

void HttpWorkers::Run() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(_mutex);
            _wake.wait(lock, [this] { return _stopping || !_jobs.empty(); });
            if (_stopping) {
                return;
            }
            job = std::move(_jobs.front());
            _jobs.pop_front();
        }
        // The lock is released by now, so a slow request holds up neither callers nor other
        // workers.
        HttpResponse response = HttpSend(job.Request);
        if (job.Done) {
            _post([done = std::move(job.Done), response = std::move(response)] { done(response); });
        }
    }
}

}  // namespace engine::net
