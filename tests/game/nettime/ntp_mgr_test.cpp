// The trusted clock: readings on a fixed real-time seam, the local zone, direct synchronisation
// with its HTTPS fallback against real peers, and the heartbeat.
#include "game/nettime/NTPMgr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <iterator>
#include <thread>

#include "engine/core/Log.h"
#include "game/nettime/SntpPacket.h"
#include "support/NetPeers.h"
#include "support/WaitFor.h"

namespace game {
namespace {

using Bytes = std::vector<uint8_t>;

// Answers every request with the fixed time `unixSeconds` (+ `fraction`).
testpeers::ScriptedSntpPeer::Responder FixedTime(int64_t unixSeconds, uint32_t fraction = 0) {
    return [=](const Bytes& req) {
        Bytes r(48, 0);
        r[0] = 0x24;
        r[1] = 3;
        if (req.size() >= 48) {
            std::copy(req.begin() + 40, req.begin() + 48, r.begin() + 24);
        }
        const auto ntp = static_cast<uint32_t>(unixSeconds + SntpPacket::UnixEpochNtpSeconds);
        for (int i = 0; i < 4; ++i) {
            r[40 + i] = static_cast<uint8_t>(ntp >> (24 - 8 * i));
            r[44 + i] = static_cast<uint8_t>(fraction >> (24 - 8 * i));
        }
        return r;
    };
}

Bytes Silence(const Bytes&) {
    return {};
}

// A manager on a fake real-time counter and a fake device clock.
struct Fixture {
    std::atomic<int64_t> RealMs{10000};
    std::atomic<int64_t> DeviceMs{1700000000000};
    std::unique_ptr<NTPMgr> Mgr;

    explicit Fixture(NetTimeSettings settings = {}) {
        NetTimeClock clock;
        clock.RealtimeMs = [this] { return RealMs.load(); };
        clock.DeviceUnixMs = [this] { return DeviceMs.load(); };
        Mgr = std::make_unique<NTPMgr>(std::move(settings), clock, [] { return true; });
    }
};

NetTimeSettings SntpAt(uint16_t port) {
    NetTimeSettings s;
    s.NtpHost = "127.0.0.1";
    s.NtpPort = port;
    // Every scripted peer answers at once: the time-out only ends a wait that went wrong, so
    // a loaded machine's late answer is never read as a failure.
    s.NtpReceiveTimeoutMs = 20000;
    return s;
}

bool SyncDirect(NTPMgr& mgr) {
    int calls = 0;
    bool result = false;
    mgr.DoSyncSessionDirect([&](bool ok) {
        ++calls;
        result = ok;
    });
    EXPECT_EQ(calls, 1);
    return result;
}

TEST(NTPMgr, BeforeAnySyncEveryReadingIsTheDeviceClock) {
    Fixture f;
    const std::pair<int64_t, int64_t> cases[] = {
        {1700000000400, 1700000000},
        {1700000000500, 1700000000},  // halves go to the even second
        {1700000001500, 1700000002},
        {1700000001501, 1700000002},
    };
    for (auto [deviceMs, seconds] : cases) {
        f.DeviceMs = deviceMs;
        EXPECT_EQ(f.Mgr->GetCurNTPTimeStampSec(), seconds) << deviceMs;
        EXPECT_EQ(f.Mgr->GetCurNTPDateTime().time_since_epoch().count(), deviceMs);
    }
    // No anchor to shift yet: the device reading must not turn into a count from 1970.
    f.Mgr->AddSvrTime(60);
    EXPECT_EQ(f.Mgr->CurTimeInfo().SvrTimeStamp, 0);
}

TEST(NTPMgr, AnchoredClockExtrapolatesWithRealTimeOnly) {
    const int64_t svr = 1800000000;
    testpeers::ScriptedSntpPeer peer(FixedTime(svr));
    Fixture f(SntpAt(peer.Port()));
    ASSERT_TRUE(SyncDirect(*f.Mgr));
    EXPECT_EQ(f.Mgr->LastDirectSource(), "sntp");
    EXPECT_EQ(f.Mgr->CurTimeInfo().SvrTimeStamp, svr);
    EXPECT_EQ(f.Mgr->CurTimeInfo().StartupOffsetMs, 10000);

    const std::pair<int64_t, int64_t> cases[] = {
        {0, svr},
        {499, svr},
        {500, svr},
        {1500, svr + 2},
        {2500, svr + 2},
        {2501, svr + 3},
        {86400000, svr + 86400},
    };
    for (auto [elapsedMs, seconds] : cases) {
        f.RealMs = 10000 + elapsedMs;
        f.DeviceMs = 42;  // moving the device clock changes nothing
        EXPECT_EQ(f.Mgr->GetCurNTPTimeStampSec(), seconds) << elapsedMs;
        EXPECT_EQ(f.Mgr->GetCurNTPDateTime().time_since_epoch().count(), svr * 1000 + elapsedMs);
    }
    f.RealMs = 10000;
    f.Mgr->AddSvrTime(60);
    EXPECT_EQ(f.Mgr->GetCurNTPTimeStampSec(), svr + 60);
    EXPECT_EQ(f.Mgr->GetCurNTPDateTime().time_since_epoch().count(), svr * 1000);
}

TEST(NTPMgr, HalfSecondFractionRoundsToEvenAtTheReading) {
    // 1800000001.5 s: rounds to ...002; one millisecond of real time later it still does.
    testpeers::ScriptedSntpPeer peer(FixedTime(1800000001, 0x80000000u));
    Fixture f(SntpAt(peer.Port()));
    ASSERT_TRUE(SyncDirect(*f.Mgr));
    EXPECT_EQ(f.Mgr->GetCurNTPDateTime().time_since_epoch().count(), 1800000001500);
    EXPECT_EQ(f.Mgr->GetCurNTPTimeStampSec(), 1800000002);
    f.RealMs += 999;  // 1800000002.499
    EXPECT_EQ(f.Mgr->GetCurNTPTimeStampSec(), 1800000002);
    f.RealMs += 1000;  // 1800000003.499: rounded once, not 1800000002 + round(1.999)
    EXPECT_EQ(f.Mgr->GetCurNTPTimeStampSec(), 1800000003);
}

class ZoneGuard {
public:
    explicit ZoneGuard(const char* tz) {
        if (const char* old = std::getenv("TZ")) {
            _old = old;
            _had = true;
        }
        ::setenv("TZ", tz, 1);
        ::tzset();
    }
    ~ZoneGuard() {
        if (_had) {
            ::setenv("TZ", _old.c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }

private:
    std::string _old;
    bool _had = false;
};

TEST(NTPMgr, LocalZoneReadingsUseTheOffsetInForceAtThatInstant) {
    ZoneGuard zone("CET-1CEST,M3.5.0,M10.5.0/3");
    Fixture f;
    struct Case {
        int64_t UtcSeconds;
        int64_t LocalOffset;
        int64_t SpanSec;
        const char* SpanStr;
    };
    const Case cases[] = {
        // 2026-01-15 12:00:00 UTC, winter: 13:00 local.
        {1768478400, 3600, 39600, "10:59:59"},
        // 2026-07-01 12:00:00 UTC, summer time: 14:00 local.
        {1782907200, 7200, 36000, "09:59:59"},
        // 2026-07-01 21:59:59 UTC is 23:59:59 local: one second left.
        {1782943199, 7200, 1, "00:00:00"},
        // 2026-06-30 22:00:00 UTC is local midnight: the whole day left.
        {1782856800, 7200, 86400, "23:59:59"},
    };
    for (const auto& c : cases) {
        f.DeviceMs = c.UtcSeconds * 1000;
        EXPECT_EQ(f.Mgr->GetNTPTimeStampSecLocalZone(), c.UtcSeconds + c.LocalOffset)
            << c.UtcSeconds;
        EXPECT_EQ(f.Mgr->GetNTPDateTimeLocalZone().time_since_epoch().count(),
                  c.UtcSeconds + c.LocalOffset);
        EXPECT_EQ(f.Mgr->GetNTPDateTimeLocalZoneAmSpanSec(), c.SpanSec) << c.UtcSeconds;
        EXPECT_EQ(f.Mgr->GetNTPDateTimeLocalZoneAmSpanStr(), c.SpanStr) << c.UtcSeconds;
    }
}

class NTPMgrHttps : public ::testing::Test {
protected:
    static void SetUpTestSuite() { _nginx = new testpeers::NginxPeer(); }
    static void TearDownTestSuite() {
        delete _nginx;
        _nginx = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(_nginx->Error().empty()) << _nginx->Error(); }

    // SNTP that always fails (an empty reply), HTTPS at `url`. Only a server that never
    // answers waits the time-out, so only that case makes it short.
    NetTimeSettings FallbackTo(const std::string& url, uint16_t failingPort,
                               int timeoutSec = 20) const {
        NetTimeSettings s = SntpAt(failingPort);
        s.HttpTimeUrl = url;
        s.CaFile = _nginx->CaFile();
        s.HttpTimeoutSec = timeoutSec;
        return s;
    }

    static testpeers::NginxPeer* _nginx;
};

testpeers::NginxPeer* NTPMgrHttps::_nginx = nullptr;

TEST_F(NTPMgrHttps, FailedSntpFallsBackToHttps) {
    testpeers::ScriptedSntpPeer broken(Silence);
    Fixture f(FallbackTo(_nginx->HttpsBase() + "/v1/now", broken.Port()));
    engine::LogCapture log;
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    ASSERT_TRUE(SyncDirect(*f.Mgr));
    EXPECT_EQ(f.Mgr->LastDirectSource(), "https");
    EXPECT_LE(std::abs(f.Mgr->CurTimeInfo().SvrTimeStamp - now), 2);
    EXPECT_EQ(f.Mgr->CurTimeInfo().SvrDateTime.time_since_epoch().count(),
              f.Mgr->CurTimeInfo().SvrTimeStamp * 1000);
    EXPECT_EQ(log.Count("NTPSynchronizer Exception!"), 1);
    EXPECT_EQ(log.Count("NTP DoFirstSyncSession Error"), 1);
    EXPECT_TRUE(log.Contains("NTP Second Sync{\"CurrentTime\":"));
}

TEST_F(NTPMgrHttps, BothFailingLeavesTheAnchorAlone) {
    testpeers::ScriptedSntpPeer good(FixedTime(1800000000));
    testpeers::ScriptedSntpPeer broken(Silence);
    testpeers::SilentTcpPeer slow;
    struct Case {
        const char* Name;
        std::string Url;
        const char* Logged;  // what "NTP Second Sync" is followed by
        int TimeoutSec = 20;
    };
    const std::string base = _nginx->HttpsBase();
    const Case cases[] = {
        {"bad certificate", _nginx->UntrustedBase() + "/v1/now", ""},
        {"slow server", "https://127.0.0.1:" + std::to_string(slow.Port()) + "/v1/now", "", 1},
        {"oversized body", base + "/big/v1/now", ""},
        {"error body", base + "/error/v1/now", "error"},
        {"CurrentTime 0", base + "/zero/v1/now", "{\"CurrentTime\":0}"},
        {"CurrentTime not an integer", base + "/float/v1/now", "{\"CurrentTime\":1.7e9}"},
        {"CurrentTime missing", base + "/missing/v1/now", "{\"Time\":1700000000}"},
        {"not JSON", base + "/html/v1/now", "<html>busy</html>"},
        {"no body", base + "/empty/v1/now", ""},
        {"error status", base + "/status500/v1/now", ""},
        {"no fallback configured", "", ""},
    };
    for (const auto& c : cases) {
        Fixture f(SntpAt(good.Port()));
        ASSERT_TRUE(SyncDirect(*f.Mgr));
        const NTPTimeInfo before = f.Mgr->CurTimeInfo();
        f.Mgr->SetSettings(FallbackTo(c.Url, broken.Port(), c.TimeoutSec));
        f.RealMs += 5000;
        engine::LogCapture log;
        EXPECT_FALSE(SyncDirect(*f.Mgr)) << c.Name;
        EXPECT_EQ(f.Mgr->LastDirectSource(), "none");
        EXPECT_EQ(f.Mgr->CurTimeInfo().SvrTimeStamp, before.SvrTimeStamp) << c.Name;
        EXPECT_EQ(f.Mgr->CurTimeInfo().StartupOffsetMs, before.StartupOffsetMs) << c.Name;
        EXPECT_EQ(log.Count("NTP DoFirstSyncSession Error"), 1) << c.Name;
        EXPECT_EQ(log.Count(std::string("NTP Second Sync") + c.Logged), 1) << c.Name;
    }
}

TEST_F(NTPMgrHttps, ChronyServesTheDirectSync) {
    testpeers::ChronyPeer chrony;
    ASSERT_TRUE(chrony.Error().empty()) << chrony.Error();
    NTPMgr mgr(SntpAt(chrony.Port()), NetTimeClock::System(), [] { return true; });
    ASSERT_TRUE(SyncDirect(mgr));
    EXPECT_EQ(mgr.LastDirectSource(), "sntp");
    const auto device = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    EXPECT_LT(std::abs(mgr.GetCurNTPDateTime().time_since_epoch().count() - device), 1000);
}

// Runs `frames` heartbeat steps, `dt` seconds of real time apart.
void RunFrames(Fixture& f, float dt, int frames) {
    for (int i = 0; i < frames; ++i) {
        f.RealMs += static_cast<int64_t>(dt * 1000);
        f.Mgr->Update();
    }
}

// Steps without letting real time pass (a frame handles what the worker published) until
// `done`; false if it never came.
template <typename Done>
bool StepUntil(Fixture& f, Done done) {
    return testing_support::WaitFor([&] {
        f.Mgr->Update();
        return done();
    });
}

// Whole seconds of real time the heartbeat waits (one-second frames) before its next query
// starts; -1 if none starts within `limit` seconds.
int SecondsUntilQuery(Fixture& f, int limit) {
    for (int s = 1; s <= limit; ++s) {
        RunFrames(f, 1.0f, 1);
        // Working, or already done: a loopback peer may answer before this looks, and the
        // final state stays until the next step takes it.
        if (f.Mgr->HeartbeatState() != NTPSynchronizerState::None) {
            return s;
        }
    }
    return -1;
}

// Answers every request with a kiss-o'-death carrying `code`, as servers send them.
testpeers::ScriptedSntpPeer::Responder Kiss(const char* code) {
    return [code](const Bytes& req) {
        Bytes r = FixedTime(1800000000)(req);
        r[0] = 0xE4;  // leap 3, version 4, mode 4
        r[1] = 0;
        std::copy_n(code, 4, r.begin() + 12);
        return r;
    };
}

TEST(NTPMgrHeartbeat, ReportsSuccessAndFailureOnTheMainThreadEveryInterval) {
    testpeers::ScriptedSntpPeer good(FixedTime(1800000000));
    Fixture f(SntpAt(good.Port()));
    std::vector<int64_t> beats;
    bool onMainThread = true;
    const auto mainThread = std::this_thread::get_id();
    f.Mgr->AddHearbeatCallBack(&beats, [&](int64_t sec) {
        beats.push_back(sec);
        onMainThread = onMainThread && std::this_thread::get_id() == mainThread;
    });

    // Off: no queries whatever the time.
    RunFrames(f, 10.0f, 10);
    EXPECT_EQ(f.Mgr->HeartbeatState(), NTPSynchronizerState::None);

    f.Mgr->StartHearbeat();
    EXPECT_EQ(SecondsUntilQuery(f, 100), 21);  // exactly 20 s waited is not yet enough
    ASSERT_TRUE(StepUntil(f, [&] { return !beats.empty(); }));
    ASSERT_EQ(beats.size(), 1u);
    EXPECT_EQ(beats[0], 1800000000);
    EXPECT_EQ(good.Requests(), 1);
    EXPECT_EQ(f.Mgr->CurTimeInfo().SvrTimeStamp, 1800000000);
    EXPECT_TRUE(onMainThread);

    // The network goes: each failure is reported once, as 0, with the fixed log line.
    testpeers::ScriptedSntpPeer broken(Silence);
    f.Mgr->SetSettings(SntpAt(broken.Port()));
    engine::LogCapture log;
    for (size_t round = 0; round < 2; ++round) {
        EXPECT_EQ(SecondsUntilQuery(f, 100), 21);
        ASSERT_TRUE(StepUntil(f, [&] { return beats.size() == 2 + round; }));
    }
    ASSERT_EQ(beats.size(), 3u);
    EXPECT_EQ(beats[1], 0);
    EXPECT_EQ(beats[2], 0);
    EXPECT_EQ(log.Count("=============>同步网络时间Failed<==============="), 2);
    EXPECT_EQ(broken.Requests(), 2);
    EXPECT_EQ(f.Mgr->CurTimeInfo().SvrTimeStamp, 1800000000);  // a failure never clears it
    EXPECT_TRUE(onMainThread);
}

TEST(NTPMgrHeartbeat, CountsRealTimeNotFrames) {
    testpeers::ScriptedSntpPeer good(FixedTime(1800000000));
    Fixture f(SntpAt(good.Port()));
    f.Mgr->StartHearbeat();
    // A headless battle steps thousands of frames in a few real seconds: no query for that.
    for (int i = 0; i < 5000; ++i) {
        f.Mgr->Update();
    }
    f.RealMs += 19000;
    f.Mgr->Update();
    EXPECT_EQ(f.Mgr->HeartbeatState(), NTPSynchronizerState::None);
    // Real time the main thread spent elsewhere counts, however few frames saw it.
    f.RealMs += 1500;
    f.Mgr->Update();
    EXPECT_NE(f.Mgr->HeartbeatState(), NTPSynchronizerState::None);  // started (maybe done)
    ASSERT_TRUE(testing_support::WaitFor([&] { return good.Requests() == 1; }));
}

TEST(NTPMgrHeartbeat, SyncImmediatelyRestartsTheWait) {
    testpeers::ScriptedSntpPeer good(FixedTime(1800000000));
    Fixture f(SntpAt(good.Port()));
    f.Mgr->StartHearbeat();
    RunFrames(f, 1.0f, 19);
    f.Mgr->SyncImmediately();
    EXPECT_EQ(SecondsUntilQuery(f, 100), 21);
    ASSERT_TRUE(testing_support::WaitFor([&] { return good.Requests() == 1; }));
}

TEST(NTPMgrHeartbeat, RateKissDoublesTheIntervalUpToTheCap) {
    testpeers::ScriptedSntpPeer slowDown(Kiss("RATE"));
    Fixture f(SntpAt(slowDown.Port()));
    std::vector<int64_t> beats;
    f.Mgr->AddHearbeatCallBack(&beats, [&](int64_t sec) { beats.push_back(sec); });
    f.Mgr->StartHearbeat();
    engine::LogCapture log;
    const int waits[] = {20, 40, 80, 160, 320, 640, 1024, 1024};
    for (size_t k = 0; k < std::size(waits); ++k) {
        SCOPED_TRACE("query " + std::to_string(k + 1));
        EXPECT_EQ(SecondsUntilQuery(f, 2000), waits[k] + 1);
        ASSERT_TRUE(StepUntil(f, [&] { return beats.size() == k + 1; }));
        EXPECT_EQ(beats.back(), 0);  // a kiss is a failure to the listeners
        EXPECT_EQ(f.Mgr->SyncIntervalSec(), std::min(waits[k] * 2, 1024));
    }
    EXPECT_EQ(slowDown.Requests(), static_cast<int>(std::size(waits)));
    EXPECT_FALSE(f.Mgr->IsServerRefused());
    EXPECT_TRUE(log.Contains("asks this client to slow down (RATE); asking every 1024 s"));

    // A direct synchronisation that draws a RATE backs the heartbeat off as well.
    Fixture direct(SntpAt(slowDown.Port()));
    EXPECT_FALSE(SyncDirect(*direct.Mgr));
    EXPECT_EQ(direct.Mgr->SyncIntervalSec(), 40);
}

TEST(NTPMgrHeartbeat, DenyOrRestrictKissStopsAskingThatServerUntilTheNextStart) {
    for (const char* code : {"DENY", "RSTR"}) {
        SCOPED_TRACE(code);
        testpeers::ScriptedSntpPeer refusing(Kiss(code));
        {
            Fixture f(SntpAt(refusing.Port()));
            std::vector<int64_t> beats;
            f.Mgr->AddHearbeatCallBack(&beats, [&](int64_t sec) { beats.push_back(sec); });
            engine::LogCapture log;
            f.Mgr->StartHearbeat();
            EXPECT_EQ(SecondsUntilQuery(f, 100), 21);
            ASSERT_TRUE(StepUntil(f, [&] { return beats.size() == 1; }));
            EXPECT_TRUE(f.Mgr->IsServerRefused());
            // The heartbeat keeps beating, as failures, and asks nothing.
            RunFrames(f, 1.0f, 3 * 21);
            EXPECT_EQ(beats, std::vector<int64_t>(4, 0));
            EXPECT_EQ(f.Mgr->HeartbeatState(), NTPSynchronizerState::None);
            // A direct synchronisation goes straight to its fallback (none is configured).
            EXPECT_FALSE(SyncDirect(*f.Mgr));
            EXPECT_EQ(refusing.Requests(), 1);
            EXPECT_EQ(log.Count(std::string("NTPMgr: 127.0.0.1:") +
                                std::to_string(refusing.Port()) + " refuses this client (" + code +
                                "); it is not asked again until the next start"),
                      1);
        }
        // The next start asks again.
        Fixture next(SntpAt(refusing.Port()));
        EXPECT_FALSE(SyncDirect(*next.Mgr));
        EXPECT_EQ(refusing.Requests(), 2);
    }
}

TEST(NTPMgrHeartbeat, AnswerIsAnchoredWhenItArrivedNotWhenItWasHandled) {
    testpeers::ScriptedSntpPeer peer(FixedTime(1800000000));
    Fixture f(SntpAt(peer.Port()));
    std::vector<int64_t> beats;
    f.Mgr->AddHearbeatCallBack(&beats, [&](int64_t sec) { beats.push_back(sec); });
    f.Mgr->StartHearbeat();
    f.RealMs = 31000;
    f.Mgr->Update();  // starts the query; the reply arrives at real time 31 s
    ASSERT_TRUE(testing_support::WaitFor(
        [&] { return f.Mgr->HeartbeatState() != NTPSynchronizerState::Working; }));
    f.RealMs = 91000;  // the main thread stalled for a minute before handling it
    f.Mgr->Update();
    ASSERT_EQ(beats.size(), 1u);
    EXPECT_EQ(f.Mgr->CurTimeInfo().StartupOffsetMs, 31000);
    EXPECT_EQ(f.Mgr->GetCurNTPTimeStampSec(), 1800000060);
    EXPECT_EQ(beats[0], 1800000060);
}

TEST(NTPMgrHeartbeat, OlderAnswerDoesNotReplaceANewerDirectSync) {
    // The first request (the heartbeat's) gets one time, later ones (the direct sync) another.
    auto answered = std::make_shared<std::atomic<int>>(0);
    testpeers::ScriptedSntpPeer peer([answered](const Bytes& req) {
        return FixedTime((*answered)++ == 0 ? 1800000000 : 1900000000)(req);
    });
    Fixture f(SntpAt(peer.Port()));
    std::vector<int64_t> beats;
    f.Mgr->AddHearbeatCallBack(&beats, [&](int64_t sec) { beats.push_back(sec); });
    f.Mgr->StartHearbeat();
    f.RealMs += 21000;
    f.Mgr->Update();  // the heartbeat's answer arrives at real time 31 s
    ASSERT_TRUE(testing_support::WaitFor(
        [&] { return f.Mgr->HeartbeatState() != NTPSynchronizerState::Working; }));
    f.RealMs = 40000;
    ASSERT_TRUE(SyncDirect(*f.Mgr));  // newer, anchored at 40 s
    f.Mgr->Update();
    ASSERT_EQ(beats.size(), 1u);
    EXPECT_EQ(f.Mgr->CurTimeInfo().SvrTimeStamp, 1900000000);
    EXPECT_EQ(f.Mgr->CurTimeInfo().StartupOffsetMs, 40000);
    EXPECT_EQ(beats[0], 1900000000);
}

TEST(NTPMgrHeartbeat, ManagerGoesAwayWhileItsWorkerWaits) {
    testpeers::ScriptedSntpPeer mute(FixedTime(1800000000), 60000);
    auto settings = SntpAt(mute.Port());
    settings.NtpReceiveTimeoutMs = 60000;
    const auto start = std::chrono::steady_clock::now();
    {
        Fixture f(settings);
        f.Mgr->StartHearbeat();
        f.RealMs += 21000;
        f.Mgr->Update();
        // The worker is waiting for the answer once the peer has the request.
        ASSERT_TRUE(testing_support::WaitFor([&] { return mute.Requests() == 1; }));
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

}  // namespace
}  // namespace game
