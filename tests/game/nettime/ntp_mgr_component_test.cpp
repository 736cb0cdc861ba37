// The trusted clock's scene object: created with the instance, kept across loads, stepping the
// heartbeat each frame, and releasing the clock when it is destroyed.
#include "game/nettime/NTPMgrComponent.h"

#include <gtest/gtest.h>

#include <atomic>

#include "engine/core/Engine.h"
#include "engine/scene/GameObject.h"
#include "game/nettime/NTPMgr.h"
#include "support/NetPeers.h"
#include "support/WaitFor.h"

namespace game {
namespace {

TEST(NTPMgrComponent, InstanceLivesOnAKeptObjectThatDrivesTheHeartbeat) {
    NTPMgr::DestroyInstance();
    engine::Engine engine;
    NTPMgr& mgr = NTPMgr::Instance();
    engine::GameObject* object = engine::Find("NTPMgr");
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(object->KeptAcrossLoads());
    EXPECT_NE(object->GetComponent<NTPMgrComponent>(), nullptr);
    EXPECT_EQ(&NTPMgr::Instance(), &mgr);
    EXPECT_EQ(NTPMgrBootService()(), "NTPMgr");
    EXPECT_EQ(engine::Find("NTPMgr"), object);  // touching it again makes no second object

    // Heartbeat through the engine's own frames: one beat (success or "no network", as the
    // machine allows) after 20 s of real time, however much engine time passes before.
    std::atomic<int64_t> realMs{0};
    NetTimeClock clock = NetTimeClock::System();
    clock.RealtimeMs = [&] { return realMs.load(); };
    mgr.SetClock(clock);
    testpeers::ScriptedSntpPeer peer(
        [](const std::vector<uint8_t>&) { return std::vector<uint8_t>{}; });
    NetTimeSettings settings;
    settings.NtpHost = "127.0.0.1";
    settings.NtpPort = peer.Port();
    settings.NtpReceiveTimeoutMs = 200;
    mgr.SetSettings(settings);
    int beats = 0;
    mgr.AddHearbeatCallBack(&beats, [&](int64_t sec) {
        EXPECT_EQ(sec, 0);
        ++beats;
    });
    mgr.StartHearbeat();
    engine.RunSeconds(120.0);  // engine time only: a headless minute or two in no real time
    EXPECT_EQ(beats, 0);
    EXPECT_EQ(peer.Requests(), 0);
    realMs = 20500;
    EXPECT_TRUE(testing_support::WaitFor([&] {
        engine.Step();
        return beats > 0;
    }));
    EXPECT_EQ(beats, 1);

    engine.Destroy(object);
    engine.SweepDestroyed();
    EXPECT_FALSE(NTPMgr::HasInstance());
}

}  // namespace
}  // namespace game
