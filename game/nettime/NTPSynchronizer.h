// One SNTP client. Queries either on the caller's thread (`DoWork`) or on its own worker thread
// (`DoWorkWithThread`), which hands the outcome over through `CurState` alone.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

#include "engine/net/Socket.h"
#include "game/nettime/NTPTypes.h"

namespace game {

struct NtpServerOptions {
    std::string Host = "pool.ntp.org";
    uint16_t Port = 123;
    int ReceiveTimeoutMs = 3000;
};

class NTPSynchronizer {
public:
    using EndHandler = std::function<void()>;
    using WorkCallback = std::function<void(bool isOk, DateTime rspUtc)>;
    using MonotonicClock = std::function<int64_t()>;  // ms; called on the worker thread too
    using ReachabilityProbe = std::function<bool()>;

    using Options = NtpServerOptions;

    explicit NTPSynchronizer(Options options = {}, MonotonicClock monotonicMs = {},
                             ReachabilityProbe reachable = {});
    // Stops a running worker cooperatively and waits for it (its receive wait is cut short).
    ~NTPSynchronizer();
    NTPSynchronizer(const NTPSynchronizer&) = delete;
    NTPSynchronizer& operator=(const NTPSynchronizer&) = delete;

    NTPSynchronizerState CurState() const { return _curState.load(std::memory_order_acquire); }
    // Main thread: turns a final state (Succeed, Failed, NetNotReachable) back into None and
    // answers the state it replaced; any other state is left alone and answered as it is.
    NTPSynchronizerState TakeFinalState();

    // Valid once `CurState()` has shown Succeed (published with release ordering after them).
    DateTime RspUTCDT() const { return _rspUTCDT; }
    // Monotonic time at which the successful reply arrived.
    int64_t RspReceivedMs() const { return _rspReceivedMs; }
    // The kiss-o'-death code of the last query's reply ("RATE", "DENY", ...), empty when it was
    // none. Read like RspUTCDT: after DoWork returned, or once CurState() shows a final state.
    const std::string& LastKissCode() const { return _lastKissCode; }

    void DoWorkWithThread(EndHandler endCallback);
    void DoWork(const WorkCallback& endCallback);
    // Stops and joins a running worker and closes the socket.
    void UnInit();

    static uint32_t SwapEndian(uint32_t x);

private:
    struct Outcome {
        bool Ok = false;
        DateTime Time{};
        int64_t ReceivedMs = 0;
        std::string Error;
        std::string KissCode;
    };

    // One exchange; owns its socket from open to close.
    Outcome Query();
    void WorkSession();
    void JoinWorker();

    Options _options;
    MonotonicClock _monotonicMs;
    ReachabilityProbe _reachable;
    std::atomic<NTPSynchronizerState> _curState{NTPSynchronizerState::None};
    DateTime _rspUTCDT{};
    int64_t _rspReceivedMs = 0;
    std::string _lastKissCode;
    std::array<uint8_t, 48> _ntpData{};
    EndHandler _endHandler;
    std::thread _workThread;
    engine::net::CancelSignal _cancel;
};

}  // namespace game
