// SNTP request layout and the timestamp arithmetic of replies.
#include "game/nettime/SntpPacket.h"

#include <gtest/gtest.h>

namespace game {
namespace {

// Hand-builds 48-byte server replies and checks how SntpPacket lays out a request, converts NTP
// time and accepts or refuses a reply. Reply writes the originate timestamp big-endian to bytes
// 24-31 and the transmit time to bytes 40-47. The tests pass the nonce of a request as the
// originate value, because ParseReply ties a reply to its request by comparing the two. To get a
// faulty reply they start from a complete one and change a header byte, the nonce or the length.
std::array<uint8_t, 48> Reply(uint64_t originate, uint32_t seconds, uint32_t fraction) {
    std::array<uint8_t, 48> p{};
    p[0] = 0x24;  // leap 0, version 4, mode 4
    p[1] = 2;
    for (int i = 0; i < 8; ++i) {
        p[24 + i] = static_cast<uint8_t>(originate >> (56 - 8 * i));
    }
    for (int i = 0; i < 4; ++i) {
        p[40 + i] = static_cast<uint8_t>(seconds >> (24 - 8 * i));
        p[44 + i] = static_cast<uint8_t>(fraction >> (24 - 8 * i));
    }
    return p;
}

TEST(SntpPacket, RequestIsZeroedApartFromHeaderAndNonce) {
    const auto r = SntpPacket::BuildRequest(0x0102030405060708ull);
    // 0x1B is 00 011 011 in bits: leap 0, version 3, mode 3, which is a client request.
    EXPECT_EQ(r[0], 0x1B);
    for (size_t i = 1; i < 40; ++i) {
        EXPECT_EQ(r[i], 0) << i;
    }
    // The nonce fills the transmit timestamp, highest byte first. A server copies that field into
    // the originate field of its answer, where Reply puts it.
    EXPECT_EQ(r[40], 0x01);
    EXPECT_EQ(r[47], 0x08);
}

TEST(SntpPacket, TimestampsConvertAcrossTheEraBoundary) {
    struct Case {
        uint32_t Seconds;
        uint32_t Fraction;
        int64_t UnixMs;
    };
    // 2208988800 is the number of seconds from 1900 to 1970. The fraction counts in 1/2^32 of a
    // second and is cut, not rounded: 0xFFFFFFFF gives 999 ms and does not carry into the next
    // second. Seconds with the top bit clear belong to era 1, so 0 means 2^32 - 2208988800 =
    // 2085978496 s, and 0x7FFFFFFF is the last value read that way.
    const Case cases[] = {
        {0xE7A8E1D4u, 0x80000000u, (0xE7A8E1D4ll - 2208988800ll) * 1000 + 500},  // half a second
        {0xE7A8E1D4u, 0xFFFFFFFFu, (0xE7A8E1D4ll - 2208988800ll) * 1000 + 999},
        {0x83AA7E80u, 0, 0},  // 1970-01-01
        // Era 1: the seconds field wrapped on 2036-02-07 06:28:16 UTC.
        {0x00000000u, 0, 2085978496000ll},
        {0x00000010u, 0, 2085978512000ll},
        {0x7FFFFFFFu, 0, (0x17FFFFFFFll - 2208988800ll) * 1000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SntpPacket::NtpTimestampToUnixMs(c.Seconds, c.Fraction), c.UnixMs) << c.Seconds;
    }
}

TEST(SntpPacket, GoodReplyIsReadAndEveryFieldIsChecked) {
    const uint64_t nonce = 0xA1B2C3D4E5F60718ull;
    auto good = Reply(nonce, 0xE7A8E1D4u, 0x80000000u);
    const auto parsed = SntpPacket::ParseReply(good, nonce);
    ASSERT_TRUE(parsed.Ok) << parsed.Error;
    EXPECT_EQ(parsed.UnixMs, (0xE7A8E1D4ll - 2208988800ll) * 1000 + 500);
    good[0] = 0x1C;  // version 3 is fine too
    EXPECT_TRUE(SntpPacket::ParseReply(good, nonce).Ok);
    // A nonce that differs by one is enough for refusal, and so is a buffer one byte short of the
    // 48-byte header.
    EXPECT_FALSE(SntpPacket::ParseReply(good, nonce + 1).Ok);
    EXPECT_FALSE(SntpPacket::ParseReply(std::span<const uint8_t>(good.data(), 47), nonce).Ok);
}

TEST(SntpPacket, StratumZeroIsAKissOfDeathBeforeTheLeapIndicatorIsRead) {
    const uint64_t nonce = 0x1122334455667788ull;
    struct Case {
        const char* Name;
        uint8_t Header;  // leap, version, mode
        uint8_t Stratum;
        uint64_t Originate;
        const char* Kiss;  // expected code; empty: no kiss-o'-death
        const char* Error;
    };
    // 0xE4 is 11 100 100 in bits: leap 3, version 4, mode 4. If the leap check came first, the
    // first row would report an unsynchronised clock and lose its kiss code.
    const Case cases[] = {
        // Servers send their kisses with leap indicator 3 ("not synchronised").
        {"kiss with leap 3", 0xE4, 0, nonce, "DENY", "kiss-o'-death DENY"},
        {"kiss with leap 0", 0x24, 0, nonce, "DENY", "kiss-o'-death DENY"},
        // A kiss that does not answer our request may be forged by anyone on the path.
        {"kiss for another request", 0xE4, 0, nonce + 1, "",
         "kiss-o'-death whose originate timestamp does not match our request"},
        {"leap 3 without a kiss", 0xE4, 2, nonce, "",
         "server clock not synchronised (leap indicator 3)"},
    };
    for (const Case& c : cases) {
        auto reply = Reply(c.Originate, 0xE7A8E1D4u, 0);
        reply[0] = c.Header;
        reply[1] = c.Stratum;
        // The code goes into the reference id, bytes 12-15, in every row. The stratum 2 row
        // therefore shows that the stratum makes a kiss, not the text.
        std::copy_n("DENY", 4, reply.begin() + 12);
        const auto parsed = SntpPacket::ParseReply(reply, nonce);
        EXPECT_FALSE(parsed.Ok) << c.Name;
        EXPECT_EQ(parsed.KissCode, c.Kiss) << c.Name;
        EXPECT_EQ(parsed.Error, c.Error) << c.Name;
    }
}

}  // namespace
}  // namespace game
