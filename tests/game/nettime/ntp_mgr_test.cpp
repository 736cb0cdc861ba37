// The trusted clock: readings on a fixed real-time seam, the local zone, direct synchronisation
// with its HTTPS fallback against real peers, and the heartbeat.
#include "game/nettime/NTPMgr.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "engine/core/Log.h"
#include "game/nettime/SntpPacket.h"
#include "support/NetPeers.h"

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
    s.NtpReceiveTimeoutMs = 300;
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

    // SNTP that always fails (an empty reply), HTTPS at `url`.
    NetTimeSettings FallbackTo(const std::string& url, uint16_t failingPort) const {
        NetTimeSettings s = SntpAt(failingPort);
        s.HttpTimeUrl = url;
        s.CaFile = _nginx->CaFile();
        s.HttpTimeoutSec = 1;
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
    };
    const std::string base = _nginx->HttpsBase();
    const Case cases[] = {
        {"bad certificate", _nginx->UntrustedBase() + "/v1/now", ""},
        {"slow server", "https://127.0.0.1:" + std::to_string(slow.Port()) + "/v1/now", ""},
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
        f.Mgr->SetSettings(FallbackTo(c.Url, broken.Port()));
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
    NetTimeSettings s = SntpAt(chrony.Port());
    s.NtpReceiveTimeoutMs = 3000;
    NTPMgr mgr(s, NetTimeClock::System(), [] { return true; });
    ASSERT_TRUE(SyncDirect(mgr));
    EXPECT_EQ(mgr.LastDirectSource(), "sntp");
    const auto device = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    EXPECT_LT(std::abs(mgr.GetCurNTPDateTime().time_since_epoch().count() - device), 1000);
}

// Runs frames of `dt` seconds (advancing the fake real-time counter alike) until `done`.
template <typename Done>
void RunFrames(Fixture& f, float dt, int maxFrames, Done done) {
    for (int i = 0; i < maxFrames && !done(); ++i) {
        f.Mgr->Update(dt);
        if (dt == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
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
    RunFrames(f, 10.0f, 10, [] { return false; });
    EXPECT_EQ(good.Requests(), 0);

    f.Mgr->StartHearbeat();
    RunFrames(f, 1.0f, 20, [] { return false; });  // exactly 20 s waited: not yet
    EXPECT_EQ(good.Requests(), 0);
    f.Mgr->Update(1.0f);
    RunFrames(f, 0.0f, 1000, [&] { return !beats.empty(); });
    ASSERT_EQ(beats.size(), 1u);
    EXPECT_EQ(beats[0], 1800000000);
    EXPECT_EQ(f.Mgr->CurTimeInfo().SvrTimeStamp, 1800000000);
    EXPECT_TRUE(onMainThread);

    // The network goes: each failure is reported once, as 0, with the fixed log line.
    testpeers::ScriptedSntpPeer broken(Silence);
    auto settings = SntpAt(broken.Port());
    f.Mgr->SetSettings(settings);
    engine::LogCapture log;
    for (int round = 0; round < 2; ++round) {
        RunFrames(f, 1.0f, 21, [] { return false; });
        RunFrames(f, 0.0f, 1000, [&] { return beats.size() == 2u + round; });
    }
    ASSERT_EQ(beats.size(), 3u);
    EXPECT_EQ(beats[1], 0);
    EXPECT_EQ(beats[2], 0);
    EXPECT_EQ(log.Count("=============>同步网络时间Failed<==============="), 2);
    EXPECT_EQ(broken.Requests(), 2);
    EXPECT_EQ(f.Mgr->CurTimeInfo().SvrTimeStamp, 1800000000);  // a failure never clears it
    EXPECT_TRUE(onMainThread);
}

TEST(NTPMgrHeartbeat, SyncImmediatelyRestartsTheWait) {
    testpeers::ScriptedSntpPeer good(FixedTime(1800000000));
    Fixture f(SntpAt(good.Port()));
    f.Mgr->StartHearbeat();
    RunFrames(f, 1.0f, 19, [] { return false; });
    f.Mgr->SyncImmediately();
    RunFrames(f, 1.0f, 20, [] { return false; });
    EXPECT_EQ(good.Requests(), 0);
    f.Mgr->Update(1.0f);
    RunFrames(f, 0.0f, 1000, [&] { return good.Requests() == 1; });
    EXPECT_EQ(good.Requests(), 1);
}

TEST(NTPMgrHeartbeat, AnswerIsAnchoredWhenItArrivedNotWhenItWasHandled) {
    testpeers::ScriptedSntpPeer peer(FixedTime(1800000000));
    Fixture f(SntpAt(peer.Port()));
    std::vector<int64_t> beats;
    f.Mgr->AddHearbeatCallBack(&beats, [&](int64_t sec) { beats.push_back(sec); });
    f.Mgr->StartHearbeat();
    f.RealMs = 30000;
    f.Mgr->Update(21.0f);  // starts the query; the reply arrives at real time 30 s
    for (int i = 0; i < 1000 && peer.Requests() == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    f.RealMs = 90000;  // the main thread stalled for a minute before handling it
    RunFrames(f, 0.0f, 1000, [&] { return !beats.empty(); });
    ASSERT_EQ(beats.size(), 1u);
    EXPECT_EQ(f.Mgr->CurTimeInfo().StartupOffsetMs, 30000);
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
    f.Mgr->Update(21.0f);  // heartbeat answer arrives at real time 10 s
    for (int i = 0; i < 1000 && f.Mgr->CurTimeInfo().SvrTimeStamp == 0 && answered->load() == 0;
         ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    f.RealMs = 20000;
    ASSERT_TRUE(SyncDirect(*f.Mgr));  // newer, anchored at 20 s
    RunFrames(f, 0.0f, 1000, [&] { return !beats.empty(); });
    ASSERT_EQ(beats.size(), 1u);
    EXPECT_EQ(f.Mgr->CurTimeInfo().SvrTimeStamp, 1900000000);
    EXPECT_EQ(f.Mgr->CurTimeInfo().StartupOffsetMs, 20000);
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
        f.Mgr->Update(21.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

}  // namespace
}  // namespace game
