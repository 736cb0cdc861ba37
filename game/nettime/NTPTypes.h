// Shared types of the trusted clock: the synchroniser's state, the clock anchor, date-times and
// the settings that say which time servers to ask.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace game {

// UTC date-time with millisecond precision; the epoch is 1970-01-01 00:00:00 UTC.
using DateTime = std::chrono::sys_time<std::chrono::milliseconds>;
// Wall-clock date-time of the device's zone, whole seconds.
using LocalDateTime = std::chrono::local_time<std::chrono::seconds>;

enum class NTPSynchronizerState : int {
    None = 0,
    Working = 1,
    NetNotReachable = 2,
    Succeed = 3,
    Failed = 4,
};

// The anchor of the trusted clock. Kept in whole milliseconds so extrapolation rounds once,
// when the clock is read.
struct NTPTimeInfo {
    int64_t StartupOffsetMs = 0;  // real time since start when the anchor was taken
    DateTime SvrDateTime{};       // network time at that moment
    int64_t SvrTimeStamp = 0;     // same moment in whole seconds since 1970; 0: never synchronised
};

struct NetTimeSettings {
    std::string NtpHost = "pool.ntp.org";
    uint16_t NtpPort = 123;
    int NtpReceiveTimeoutMs = 3000;
    // HTTPS endpoint answering {"CurrentTime": <seconds since 1970>}; empty: no fallback.
    std::string HttpTimeUrl;
    int HttpTimeoutSec = 10;
    // Extra trust anchors for the HTTPS endpoint (PEM); empty: the system's CA bundle.
    std::string CaFile;
    // Plain http to loopback peers, for tests only.
    bool AllowLoopbackHttp = false;
};

}  // namespace game
