// Background GETs: answered on the engine's main thread, in any order, without blocking it.
#include "engine/net/HttpWorkers.h"

#include <gtest/gtest.h>

#include <thread>

#include "engine/core/Engine.h"
#include "support/NetPeers.h"
#include "support/WaitFor.h"

namespace engine::net {
namespace {

TEST(HttpWorkers, CompletionsRunOnTheMainThreadDuringFrames) {
    testpeers::NginxPeer nginx;
    ASSERT_TRUE(nginx.Error().empty()) << nginx.Error();
    testpeers::SilentTcpPeer silent;
    Engine engine;
    HttpWorkers workers(2);
    const auto mainThread = std::this_thread::get_id();
    std::vector<std::string> done;
    bool onMain = true;
    auto request = [&](const std::string& url, long timeoutMs) {
        HttpRequest r;
        r.Url = url;
        r.CaFile = nginx.CaFile();
        r.TimeoutMs = timeoutMs;
        return r;
    };
    // The silent server holds one worker for its whole time-out; the other keeps serving, and
    // is done long before that time-out even on a loaded machine.
    workers.Get(request("https://127.0.0.1:" + std::to_string(silent.Port()) + "/v1/now", 3000),
                [&](const HttpResponse& r) {
                    onMain = onMain && std::this_thread::get_id() == mainThread;
                    done.push_back(r.Ok ? "silent ok" : "silent failed");
                });
    workers.Get(request(nginx.HttpsBase() + "/v1/now", 20000), [&](const HttpResponse& r) {
        onMain = onMain && std::this_thread::get_id() == mainThread;
        done.push_back(r.Ok ? "now ok" : "now failed: " + r.Error);
    });
    ASSERT_TRUE(testing_support::WaitFor([&] {
        engine.Step();
        return done.size() == 2;
    }));
    EXPECT_EQ(done[0], "now ok");
    EXPECT_EQ(done[1], "silent failed");
    EXPECT_TRUE(onMain);
}

TEST(HttpWorkers, QueuedRequestsAreDroppedWhenThePoolGoesAway) {
    testpeers::SilentTcpPeer silent;
    int completions = 0;
    {
        HttpWorkers workers(1, [&](std::function<void()> fn) { fn(); });
        HttpRequest slow;
        slow.Url = "https://127.0.0.1:" + std::to_string(silent.Port()) + "/";
        slow.TimeoutMs = 300;
        for (int i = 0; i < 5; ++i) {
            workers.Get(slow, [&](const HttpResponse&) { ++completions; });
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_LE(completions, 1);  // only the request already running may finish
}

}  // namespace
}  // namespace engine::net
