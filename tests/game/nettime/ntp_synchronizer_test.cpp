// SNTP queries against hostile scripted peers and a real chronyd; the worker thread's hand-over.
#include "game/nettime/NTPSynchronizer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/core/Log.h"
#include "game/nettime/SntpPacket.h"
#include "support/NetPeers.h"
#include "support/WaitFor.h"

namespace game {
namespace {

using Bytes = std::vector<uint8_t>;

int64_t SystemMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// A well-formed answer to `request` carrying the current time to the millisecond; cases then
// spoil one field.
Bytes GoodReply(const Bytes& request) {
    Bytes r(48, 0);
    r[0] = 0x24;  // leap 0, version 4, mode 4
    r[1] = 2;
    if (request.size() >= 48) {
        std::copy(request.begin() + 40, request.begin() + 48, r.begin() + 24);
    }
    const int64_t now = SystemMs();
    const auto seconds = static_cast<uint32_t>(now / 1000 + SntpPacket::UnixEpochNtpSeconds);
    // The fraction of the next millisecond up, so that reading it back (rounding down) gives
    // exactly `now`.
    const auto fraction = static_cast<uint32_t>((((now % 1000) << 32) + 999) / 1000);
    for (int i = 0; i < 4; ++i) {
        r[40 + i] = static_cast<uint8_t>(seconds >> (24 - 8 * i));
        r[44 + i] = static_cast<uint8_t>(fraction >> (24 - 8 * i));
    }
    return r;
}

// Peers that answer wait for their answer this long: the time-out only ends a wait that went
// wrong, so a loaded machine's late answer is never read as a failure.
constexpr int kPatientMs = 20000;

NTPSynchronizer::Options At(uint16_t port, int timeoutMs = kPatientMs) {
    return {"127.0.0.1", port, timeoutMs};
}

struct Outcome {
    bool Ok = false;
    DateTime Time{};
};

Outcome QueryDirect(NTPSynchronizer& sync) {
    Outcome out;
    sync.DoWork([&](bool ok, DateTime t) {
        out.Ok = ok;
        out.Time = t;
    });
    return out;
}

TEST(NTPSynchronizer, HostileRepliesAreRefused) {
    struct Case {
        const char* Name;
        std::function<Bytes(const Bytes&)> Make;
        int DelayMs = 0;
        int TimeoutMs = kPatientMs;
    };
    auto spoil = [](std::function<void(Bytes&)> f) {
        return [f](const Bytes& req) {
            Bytes r = GoodReply(req);
            f(r);
            return r;
        };
    };
    auto kiss = [&](const char* code) {
        return spoil([code](Bytes& r) {
            r[1] = 0;
            std::copy(code, code + 4, r.begin() + 12);
        });
    };
    const Case cases[] = {
        {"empty", [](const Bytes&) { return Bytes{}; }},
        {"47 bytes", spoil([](Bytes& r) { r.resize(47); })},
        {"49 bytes", spoil([](Bytes& r) { r.push_back(0); })},
        {"mode 3 (an echo of our request)", [](const Bytes& req) { return req; }},
        {"mode 5", spoil([](Bytes& r) { r[0] = (r[0] & 0xF8) | 5; })},
        {"version 0", spoil([](Bytes& r) { r[0] = (r[0] & 0xC7) | (0 << 3); })},
        {"version 5", spoil([](Bytes& r) { r[0] = (r[0] & 0xC7) | (5 << 3); })},
        {"version 6", spoil([](Bytes& r) { r[0] = (r[0] & 0xC7) | (6 << 3); })},
        {"version 7", spoil([](Bytes& r) { r[0] = (r[0] & 0xC7) | (7 << 3); })},
        {"leap 3", spoil([](Bytes& r) { r[0] |= 0xC0; })},
        {"stratum 0", spoil([](Bytes& r) { r[1] = 0; })},
        {"stratum 16", spoil([](Bytes& r) { r[1] = 16; })},
        {"kiss RATE", kiss("RATE")},
        {"kiss DENY", kiss("DENY")},
        {"kiss RSTR", kiss("RSTR")},
        {"transmit 0", spoil([](Bytes& r) { std::fill(r.begin() + 40, r.end(), 0); })},
        {"originate mismatch", spoil([](Bytes& r) { r[31] ^= 1; })},
        // The peer's destruction cuts its delay short, so the long one costs nothing.
        {"reply after the time-out", GoodReply, 60000, 200},
    };
    for (const auto& c : cases) {
        testpeers::ScriptedSntpPeer peer(c.Make, c.DelayMs);
        ASSERT_NE(peer.Port(), 0);
        NTPSynchronizer sync(At(peer.Port(), c.TimeoutMs));
        engine::LogCapture log;
        const auto out = QueryDirect(sync);
        EXPECT_FALSE(out.Ok) << c.Name;
        EXPECT_EQ(out.Time, DateTime{}) << c.Name;
        EXPECT_EQ(log.Count("NTPSynchronizer Exception!"), 1) << c.Name;
        EXPECT_EQ(peer.Requests(), 1) << c.Name;
        // Kisses are told apart for the caller, who must slow down or stop asking; a stratum 0
        // reply without a printable code still is one.
        const std::string name = c.Name;
        const std::string kiss =
            name.starts_with("kiss ") ? name.substr(5) : (name == "stratum 0" ? "????" : "");
        EXPECT_EQ(sync.LastKissCode(), kiss) << c.Name;
    }
}

TEST(NTPSynchronizer, RequestsAreFreshZeroedPacketsWithANewNonce) {
    std::vector<Bytes> seen;
    std::mutex m;
    testpeers::ScriptedSntpPeer peer([&](const Bytes& req) {
        std::lock_guard lock(m);
        seen.push_back(req);
        return GoodReply(req);
    });
    NTPSynchronizer sync(At(peer.Port()));
    EXPECT_TRUE(QueryDirect(sync).Ok);
    EXPECT_TRUE(QueryDirect(sync).Ok);
    std::lock_guard lock(m);
    ASSERT_EQ(seen.size(), 2u);
    for (const auto& req : seen) {
        ASSERT_EQ(req.size(), 48u);
        EXPECT_EQ(req[0], 0x1B);
        EXPECT_TRUE(
            std::all_of(req.begin() + 1, req.begin() + 40, [](uint8_t b) { return b == 0; }));
    }
    EXPECT_FALSE(std::equal(seen[0].begin() + 40, seen[0].end(), seen[1].begin() + 40));
}

TEST(NTPSynchronizer, ChronyAnswerIsAcceptedAndCloseToTheSystemClock) {
    testpeers::ChronyPeer chrony;
    ASSERT_TRUE(chrony.Error().empty()) << chrony.Error();
    NTPSynchronizer sync(At(chrony.Port()));
    const int64_t before = SystemMs();
    const auto out = QueryDirect(sync);
    const int64_t after = SystemMs();
    ASSERT_TRUE(out.Ok);
    // chronyd serves this machine's own clock: its answer was read between the two readings
    // (give or take its own rounding), however long a loaded machine took to pass it on.
    const int64_t got = out.Time.time_since_epoch().count();
    EXPECT_GE(got, before - 50);
    EXPECT_LE(got, after + 50);
}

// Waits until the worker publishes a final state, and takes it.
NTPSynchronizerState WaitForFinal(NTPSynchronizer& sync) {
    testing_support::WaitFor([&] { return sync.CurState() != NTPSynchronizerState::Working; });
    return sync.TakeFinalState();
}

TEST(NTPSynchronizer, WorkerPublishesOneFinalStateAfterItsWork) {
    testpeers::ScriptedSntpPeer good(GoodReply);
    std::atomic<int64_t> clock{5000};
    NTPSynchronizer sync(
        At(good.Port()), [&] { return clock.load(); }, [] { return true; });
    std::atomic<int> ended{0};
    const int64_t before = SystemMs();
    sync.DoWorkWithThread([&] { ++ended; });
    EXPECT_EQ(WaitForFinal(sync), NTPSynchronizerState::Succeed);
    const int64_t after = SystemMs();
    EXPECT_EQ(sync.CurState(), NTPSynchronizerState::None);
    EXPECT_EQ(ended.load(), 1);
    EXPECT_EQ(sync.RspReceivedMs(), 5000);
    // The peer's answer is the time it answered, somewhere inside the wait.
    const int64_t answer = sync.RspUTCDT().time_since_epoch().count();
    EXPECT_GE(answer, before);
    EXPECT_LE(answer, after);

    // A second request while one runs is answered at once and starts nothing.
    testpeers::ScriptedSntpPeer slow(GoodReply, 300);
    NTPSynchronizer busy(At(slow.Port()), {}, [] { return true; });
    busy.DoWorkWithThread(nullptr);
    int refused = 0;
    busy.DoWorkWithThread([&] { ++refused; });
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(WaitForFinal(busy), NTPSynchronizerState::Succeed);
    EXPECT_EQ(slow.Requests(), 1);
}

TEST(NTPSynchronizer, FailuresAndNoNetworkAreFinalStates) {
    testpeers::ScriptedSntpPeer bad([](const Bytes&) { return Bytes{}; });
    NTPSynchronizer failing(At(bad.Port()), {}, [] { return true; });
    engine::LogCapture log;
    failing.DoWorkWithThread(nullptr);
    EXPECT_EQ(WaitForFinal(failing), NTPSynchronizerState::Failed);
    EXPECT_EQ(log.Count("NTPSynchronizer Exception!NTPSynchronizer Recv Error"), 1);
    // Taking the state again finds nothing to report: one failure is reported once.
    EXPECT_EQ(failing.TakeFinalState(), NTPSynchronizerState::None);

    NTPSynchronizer offline(At(bad.Port()), {}, [] { return false; });
    offline.DoWorkWithThread(nullptr);
    EXPECT_EQ(offline.TakeFinalState(), NTPSynchronizerState::NetNotReachable);
    EXPECT_EQ(bad.Requests(), 1);
}

TEST(NTPSynchronizer, DestroyingStopsAWaitingWorkerPromptly) {
    // A peer that swallows requests: the worker would wait its whole minute-long time-out.
    testpeers::ScriptedSntpPeer mute(GoodReply, 60000);
    const auto start = std::chrono::steady_clock::now();
    {
        NTPSynchronizer sync(At(mute.Port(), 60000), {}, [] { return true; });
        sync.DoWorkWithThread(nullptr);
        // The worker is waiting for the answer once the peer has the request.
        ASSERT_TRUE(testing_support::WaitFor([&] { return mute.Requests() == 1; }));
        EXPECT_EQ(sync.CurState(), NTPSynchronizerState::Working);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

TEST(NTPSynchronizer, SwapEndianReversesTheLow32Bits) {
    EXPECT_EQ(NTPSynchronizer::SwapEndian(0x11223344u), 0x44332211u);
    EXPECT_EQ(NTPSynchronizer::SwapEndian(0x000000FFu), 0xFF000000u);
}

}  // namespace
}  // namespace game
