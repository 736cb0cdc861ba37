// Fuzzes the SNTP reply checks: the first 8 bytes are the nonce we "sent", the rest the reply.
// An accepted reply must have passed every check, and its time must be in the two NTP eras.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "game/nettime/SntpPacket.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 8) {
        return 0;
    }
    uint64_t nonce = 0;
    for (int i = 0; i < 8; ++i) {
        nonce = (nonce << 8) | data[i];
    }
    const std::span<const uint8_t> reply(data + 8, size - 8);
    const auto parsed = game::SntpPacket::ParseReply(reply, nonce);
    if (!parsed.Ok) {
        if (parsed.Error.empty()) {
            std::abort();  // every refusal says why
        }
        return 0;
    }
    const int mode = reply[0] & 7;
    const int version = (reply[0] >> 3) & 7;
    uint64_t originate = 0;
    for (int i = 24; i < 32; ++i) {
        originate = (originate << 8) | reply[i];
    }
    const bool checked = reply.size() == 48 && mode == 4 && (version == 3 || version == 4) &&
                         (reply[0] >> 6) != 3 && reply[1] >= 1 && reply[1] <= 15 &&
                         originate == nonce;
    // 1968-01-20 .. 2104-02-26: the span the era rule can produce.
    const bool inEras =
        parsed.UnixMs >= -61505152000LL && parsed.UnixMs < 4294967296000LL + 2085978496000LL;
    if (!checked || !inEras) {
        std::abort();
    }
    return 0;
}
