// The connectivity and clock guard against the chrony SNTP fixture: offline starts freeze
// scaled time and recover, the clock tolerance at its edge, a clock that never synchronised,
// resume checks per platform, and the time scale it gives back.
#include "game/platform/SFGMonitor.h"

#include <gtest/gtest.h>

#include <atomic>

#include "engine/core/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "game/core/RuntimePlatform.h"
#include "game/nettime/NTPMgr.h"
#include "game/platform/ServiceSettings.h"
#include "support/NetPeers.h"

namespace game {
namespace {

class SFGMonitorTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(_chrony.Error().empty()) << _chrony.Error();
        ServiceSettings settings;
        settings.ClockGuard = true;  // the phone profiles' setting
        ServiceSettings::SetCurrent(settings);
        NTPMgr::DestroyInstance();
        PointAtChrony();
        GuardProbes probes;
        probes.Online = [this] { return _online.load(); };
        // Skew relative to network time itself, so the edge is exact whatever the machine's
        // clock does.
        probes.DeviceUnixSec = [this] {
            return NTPMgr::Instance().GetCurNTPTimeStampSec() + _skewSec.load();
        };
        SFGMonitor::SetDefaultProbes(probes);
    }
    void TearDown() override {
        _engine.reset();
        NTPMgr::DestroyInstance();
        SFGMonitor::SetDefaultProbes({});
        ServiceSettings::ResetCurrent();
        SetRuntimePlatform(RuntimePlatform::LinuxPlayer);
    }

    void PointAtChrony() {
        NetTimeSettings settings;
        settings.NtpHost = "127.0.0.1";
        settings.NtpPort = _chrony.Port();
        settings.NtpReceiveTimeoutMs = 2000;
        NTPMgr::Instance().SetSettings(settings);
    }
    // A server that never answers: no network time to be had.
    void PointAtSilence() {
        NetTimeSettings settings;
        settings.NtpHost = "127.0.0.1";
        settings.NtpPort = _silent.Port();
        settings.NtpReceiveTimeoutMs = 100;
        NTPMgr::Instance().SetSettings(settings);
    }

    SFGMonitor& StartMonitor() {
        SFGMonitor& monitor = SFGMonitor::Instance();
        _engine->Step();  // Start: first check with a direct synchronisation
        return monitor;
    }
    // Frames until the single delayed re-check has run (5 s of physics steps).
    void RunPastRecheck() {
        for (int i = 0; i < 300; ++i) {
            _engine->Step();
        }
    }

    testpeers::ChronyPeer _chrony;
    testpeers::ScriptedSntpPeer _silent{
        [](const std::vector<uint8_t>&) { return std::vector<uint8_t>{}; }};
    std::atomic<bool> _online{true};
    std::atomic<int64_t> _skewSec{0};
    std::unique_ptr<engine::Engine> _engine = std::make_unique<engine::Engine>();
};

TEST_F(SFGMonitorTest, OfflineStartFreezesScaledTimeUntilTheDelayedRecheckFindsTheNetwork) {
    _online = false;
    SFGMonitor& monitor = StartMonitor();
    EXPECT_EQ(engine::Find("SFGMonitor"), &monitor.GetGameObject());
    EXPECT_TRUE(monitor.GetGameObject().KeptAcrossLoads());
    EXPECT_TRUE(monitor.IsNetErrorShown());
    EXPECT_FALSE(monitor.IsLocalTimeErrorShown());
    EXPECT_EQ(engine::Time::TimeScale(), 0.0f);
    const double scaledBefore = engine::Time::ScaledTime();
    for (int i = 0; i < 100; ++i) {
        _engine->Step();
    }
    EXPECT_EQ(engine::Time::ScaledTime(), scaledBefore);  // frozen, though 2 s of steps passed
    EXPECT_TRUE(monitor.IsNeedCheck());

    _online = true;
    RunPastRecheck();
    EXPECT_FALSE(monitor.IsNetErrorShown());
    EXPECT_FALSE(monitor.IsNeedCheck());
    EXPECT_EQ(engine::Time::TimeScale(), 1.0f);
    EXPECT_GT(engine::Time::ScaledTime(), scaledBefore);
}

TEST_F(SFGMonitorTest, ClockSkewOfHalfAnHourPassesAndOneSecondMoreFails) {
    SFGMonitor& monitor = StartMonitor();
    ASSERT_FALSE(monitor.IsFrozen());
    const struct {
        int64_t Skew;
        bool Ok;
    } cases[] = {{1800, true}, {-1800, true}, {1801, false}, {-1801, false}, {0, true}};
    for (const auto& c : cases) {
        _skewSec = c.Skew;
        monitor.CheckSession(false);
        EXPECT_EQ(monitor.IsLocalTimeErrorShown(), !c.Ok) << c.Skew;
        EXPECT_FALSE(monitor.IsNetErrorShown()) << c.Skew;
        EXPECT_EQ(engine::Time::TimeScale(), c.Ok ? 1.0f : 0.0f) << c.Skew;
    }
}

TEST_F(SFGMonitorTest, AClockThatNeverSynchronisedStaysFrozenThroughTheRecheck) {
    PointAtSilence();
    SFGMonitor& monitor = StartMonitor();
    EXPECT_TRUE(monitor.IsNetErrorShown());
    RunPastRecheck();  // asks again, and again gets nothing
    EXPECT_TRUE(monitor.IsFrozen());
    EXPECT_TRUE(monitor.IsNetErrorShown());
    EXPECT_EQ(monitor.SessionChecks(), 2);

    // A failed heartbeat after success freezes too; the next good one lets go.
    PointAtChrony();
    _engine->NotifyFocus(true);  // resume on the desktop and Android: a check with a sync
    EXPECT_FALSE(monitor.IsFrozen());
    monitor.OnNTPHearbeat(0);
    EXPECT_TRUE(monitor.IsFrozen());
    monitor.OnNTPHearbeat(NTPMgr::Instance().GetCurNTPTimeStampSec());
    EXPECT_FALSE(monitor.IsFrozen());
}

TEST_F(SFGMonitorTest, ResumeChecksFollowThePlatform) {
    const struct {
        RuntimePlatform Platform;
        bool OnUnpause;
        bool OnFocus;
    } cases[] = {{RuntimePlatform::Android, false, true},
                 {RuntimePlatform::IPhonePlayer, true, false},
                 {RuntimePlatform::LinuxPlayer, false, true}};
    SFGMonitor& monitor = StartMonitor();
    for (const auto& c : cases) {
        SetRuntimePlatform(c.Platform);
        int before = monitor.SessionChecks();
        _engine->NotifyPause(false);
        EXPECT_EQ(monitor.SessionChecks() - before, c.OnUnpause ? 1 : 0);
        before = monitor.SessionChecks();
        _engine->NotifyFocus(true);
        EXPECT_EQ(monitor.SessionChecks() - before, c.OnFocus ? 1 : 0);
        before = monitor.SessionChecks();
        _engine->NotifyPause(true);
        _engine->NotifyFocus(false);
        EXPECT_EQ(monitor.SessionChecks(), before);  // going away checks nothing
    }
}

TEST_F(SFGMonitorTest, GivesBackOnlyTheTimeScaleItFroze) {
    engine::Time::SetTimeScale(0.5f);
    SFGMonitor& monitor = StartMonitor();
    EXPECT_EQ(engine::Time::TimeScale(), 0.5f);  // passing leaves another owner's scale alone
    _online = false;
    monitor.CheckSession(false);
    EXPECT_EQ(engine::Time::TimeScale(), 0.0f);
    _online = true;
    monitor.CheckSession(false);
    EXPECT_EQ(engine::Time::TimeScale(), 0.5f);

    // Destroying a frozen guard lets go as well.
    _online = false;
    monitor.CheckSession(false);
    _engine->Destroy(&monitor.GetGameObject());
    _engine->SweepDestroyed();
    EXPECT_EQ(engine::Time::TimeScale(), 0.5f);
    EXPECT_EQ(SFGMonitor::Existing(), nullptr);
}

TEST_F(SFGMonitorTest, TheDesktopSettingsLeaveTheGuardOff) {
    ServiceSettings::SetCurrent({});
    ServiceSettings settings;
    settings.ClockGuard = false;
    ServiceSettings::SetCurrent(settings);
    _online = false;
    SFGMonitor& monitor = StartMonitor();
    RunPastRecheck();
    EXPECT_FALSE(monitor.IsGuardOn());
    EXPECT_FALSE(monitor.IsFrozen());
    EXPECT_FALSE(monitor.IsNetErrorShown());
    EXPECT_EQ(engine::Time::TimeScale(), 1.0f);
    EXPECT_EQ(monitor.SessionChecks(), 0);
    EXPECT_EQ(SFGMonitor::BootService()(), "SFGMonitor");
}

}  // namespace
}  // namespace game
