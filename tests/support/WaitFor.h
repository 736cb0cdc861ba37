// Waiting in tests for work on another thread: poll a condition instead of sleeping a fixed
// time, so a loaded machine only makes the test slower, never wrong.
#pragma once

#include <chrono>
#include <thread>

namespace testing_support {

// Polls `done` until it holds or `limit` of real time has passed; answers whether it held.
// The limit is generous: it only matters when the awaited work never comes.
template <typename Done>
bool WaitFor(Done&& done, std::chrono::milliseconds limit = std::chrono::seconds(60)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace testing_support
