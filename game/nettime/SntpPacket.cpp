// Client-side reply checks for SNTP.
#include "game/nettime/SntpPacket.h"

namespace game {

namespace {

uint32_t ReadBe32(std::span<const uint8_t> d, size_t at) {
    return (static_cast<uint32_t>(d[at]) << 24) | (static_cast<uint32_t>(d[at + 1]) << 16) |
           (static_cast<uint32_t>(d[at + 2]) << 8) | static_cast<uint32_t>(d[at + 3]);
}

uint64_t ReadBe64(std::span<const uint8_t> d, size_t at) {
    return (static_cast<uint64_t>(ReadBe32(d, at)) << 32) | ReadBe32(d, at + 4);
}

SntpPacket::Reply Refuse(std::string why) {
    SntpPacket::Reply r;
    r.Error = std::move(why);
    return r;
}

std::string KissCode(std::span<const uint8_t> d) {
    std::string code;
    for (size_t i = 12; i < 16; ++i) {
        const char c = static_cast<char>(d[i]);
        code.push_back(c >= 0x20 && c < 0x7F ? c : '?');
    }
    return code;
}

}  // namespace

std::array<uint8_t, SntpPacket::Size> SntpPacket::BuildRequest(uint64_t transmit) {
    std::array<uint8_t, Size> packet{};
    packet[0] = 0x1B;  // leap indicator 0, version 3, mode 3 (client)
    for (int i = 0; i < 8; ++i) {
        packet[40 + i] = static_cast<uint8_t>(transmit >> (56 - 8 * i));
    }
    return packet;
}

int64_t SntpPacket::NtpTimestampToUnixMs(uint32_t seconds, uint32_t fraction) {
    int64_t ntpSeconds = seconds;
    if ((seconds & 0x80000000u) == 0) {
        ntpSeconds += int64_t{1} << 32;
    }
    const int64_t fractionMs = (static_cast<int64_t>(fraction) * 1000) >> 32;
    return (ntpSeconds - UnixEpochNtpSeconds) * 1000 + fractionMs;
}

SntpPacket::Reply SntpPacket::ParseReply(std::span<const uint8_t> data, uint64_t sentTransmit) {
    if (data.size() != Size) {
        return Refuse("reply of " + std::to_string(data.size()) + " bytes, expected 48");
    }
    const int leap = data[0] >> 6;
    const int version = (data[0] >> 3) & 0x7;
    const int mode = data[0] & 0x7;
    const int stratum = data[1];
    if (mode != 4) {
        return Refuse("reply mode " + std::to_string(mode) + ", expected 4 (server)");
    }
    if (version != 3 && version != 4) {
        return Refuse("reply version " + std::to_string(version));
    }
    // A kiss-o'-death carries leap indicator 3 as well, so stratum 0 is read first: the server
    // tells us to slow down (RATE) or go away (DENY, RSTR). Only a kiss that answers our own
    // request counts, or anyone on the path could silence the clock with a forged one.
    if (stratum == 0) {
        if (ReadBe64(data, 24) != sentTransmit) {
            return Refuse("kiss-o'-death whose originate timestamp does not match our request");
        }
        Reply kiss = Refuse("kiss-o'-death " + KissCode(data));
        kiss.KissCode = KissCode(data);
        return kiss;
    }
    if (leap == 3) {
        return Refuse("server clock not synchronised (leap indicator 3)");
    }
    if (stratum > 15) {
        return Refuse("stratum " + std::to_string(stratum));
    }
    if (ReadBe64(data, 24) != sentTransmit) {
        return Refuse("originate timestamp does not match our request");
    }
    const uint32_t seconds = ReadBe32(data, 40);
    const uint32_t fraction = ReadBe32(data, 44);
    if (seconds == 0 && fraction == 0) {
        return Refuse("transmit timestamp is zero");
    }
    Reply r;
    r.Ok = true;
    r.UnixMs = NtpTimestampToUnixMs(seconds, fraction);
    return r;
}

}  // namespace game
