// SNTP client packets: the request we send and the checks a reply must pass before its transmit
// timestamp is trusted. Pure functions, no I/O.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace game {

class SntpPacket {
public:
    static constexpr size_t Size = 48;
    // Seconds from 1900-01-01 (NTP era 0) to 1970-01-01.
    static constexpr int64_t UnixEpochNtpSeconds = 2208988800LL;

    // A zeroed client request (version 3, mode 3) carrying `transmit` as its transmit timestamp;
    // a valid reply echoes it back as its originate timestamp.
    static std::array<uint8_t, Size> BuildRequest(uint64_t transmit);

    struct Reply {
        bool Ok = false;
        int64_t UnixMs = 0;  // server transmit time, milliseconds since 1970
        std::string Error;   // why the reply was refused
        // For a kiss-o'-death (stratum 0) answering our request: its four-letter code, such as
        // "RATE" (ask less often), "DENY" or "RSTR" (stop asking this server).
        std::string KissCode;
    };

    // Checks a reply against the request that carried `sentTransmit` and reads its time.
    static Reply ParseReply(std::span<const uint8_t> data, uint64_t sentTransmit);

    // NTP 64-bit timestamp to milliseconds since 1970. Seconds with the top bit clear belong to
    // era 1 (from 2036-02-07 06:28:16 UTC on).
    static int64_t NtpTimestampToUnixMs(uint32_t seconds, uint32_t fraction);
};

}  // namespace game
