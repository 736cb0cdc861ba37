// C++20 resumable routines run by the engine: a routine co_awaits one of the waits below
// and the scheduler resumes it on the main thread once the wait is over.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace engine {

// Resume on the first frame whose scaled game time reaches now + Seconds.
struct WaitForSeconds {
    float Seconds = 0.0f;
};
// The same on unscaled time, so it keeps running while the time scale is 0.
struct WaitForSecondsRealtime {
    float Seconds = 0.0f;
};
// Resume in the next frame's routine phase.
struct NextFrame {};
// Resume after this frame's render hook, before the destroy sweep.
struct EndOfFrame {};
// Resume on the first later frame on which the condition holds (checked once per frame).
struct WaitUntil {
    std::function<bool()> Condition;
};

enum class WaitKind { None, Seconds, SecondsRealtime, NextFrame, EndOfFrame, Until };

// Owning wrapper of a routine frame. Created suspended; the scheduler takes it over.
class Coroutine {
public:
    struct promise_type {
        WaitKind Kind = WaitKind::None;
        float Seconds = 0.0f;
        std::function<bool()> Condition;
        std::exception_ptr Error;

        Coroutine get_return_object() {
            return Coroutine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { Error = std::current_exception(); }

        std::suspend_always await_transform(WaitForSeconds w) {
            Kind = WaitKind::Seconds;
            Seconds = w.Seconds;
            return {};
        }
        std::suspend_always await_transform(WaitForSecondsRealtime w) {
            Kind = WaitKind::SecondsRealtime;
            Seconds = w.Seconds;
            return {};
        }
        std::suspend_always await_transform(NextFrame) {
            Kind = WaitKind::NextFrame;
            return {};
        }
        std::suspend_always await_transform(EndOfFrame) {
            Kind = WaitKind::EndOfFrame;
            return {};
        }
        std::suspend_always await_transform(WaitUntil w) {
            Kind = WaitKind::Until;
            Condition = std::move(w.Condition);
            return {};
        }
    };
    using HandleType = std::coroutine_handle<promise_type>;

    Coroutine() = default;
    explicit Coroutine(HandleType h) : _handle(h) {}
    Coroutine(Coroutine&& o) noexcept : _handle(std::exchange(o._handle, {})) {}
    Coroutine& operator=(Coroutine&& o) noexcept {
        if (this != &o) {
            Reset();
            _handle = std::exchange(o._handle, {});
        }
        return *this;
    }
    Coroutine(const Coroutine&) = delete;
    Coroutine& operator=(const Coroutine&) = delete;
    ~Coroutine() { Reset(); }

    bool Valid() const { return static_cast<bool>(_handle); }
    // Hands the frame over to the scheduler.
    HandleType Release() { return std::exchange(_handle, {}); }

private:
    void Reset() {
        if (_handle) {
            _handle.destroy();
            _handle = {};
        }
    }
    HandleType _handle{};
};

// Names one running routine; stays valid (and harmless to stop) after the routine ended.
struct CoroutineId {
    std::uint32_t Index = 0;
    std::uint32_t Generation = 0;
    bool IsNull() const { return Generation == 0; }
    explicit operator bool() const { return !IsNull(); }
    friend bool operator==(const CoroutineId&, const CoroutineId&) = default;
};

}  // namespace engine
