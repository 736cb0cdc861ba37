// Runs blocking HTTPS requests on a small worker pool and hands each answer to the main thread,
// so a slow server never stalls a frame.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/net/Http.h"

namespace engine::net {

class HttpWorkers {
public:
    using Completion = std::function<void(const HttpResponse&)>;
    // Delivers a finished request's completion; the default queues it on the running
    // engine's main thread (dropped with a log line when none runs).
    using Poster = std::function<void(std::function<void()>)>;

    explicit HttpWorkers(int threads = 2, Poster post = {});
    // Requests still queued are dropped; running ones end within their own time-outs.
    ~HttpWorkers();
    HttpWorkers(const HttpWorkers&) = delete;
    HttpWorkers& operator=(const HttpWorkers&) = delete;

    // The process-wide pool.
    static HttpWorkers& Shared();

    void Get(HttpRequest request, Completion onMainThread);
    // Any method, as the request says.
    void Send(HttpRequest request, Completion onMainThread);
    size_t Queued() const;

private:
    struct Job {
        HttpRequest Request;
        Completion Done;
    };
    void Run();

    Poster _post;
    mutable std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<Job> _jobs;
    bool _stopping = false;
    std::vector<std::thread> _threads;
};

}  // namespace engine::net
