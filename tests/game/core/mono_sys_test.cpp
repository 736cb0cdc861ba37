// MonoSys: host objects, relayed engine calls, cancellable delayed calls on both clocks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"
#include "game/core/MonoSys.h"

namespace {

using game::MonoSys;

TEST(MonoSys, BuildsKeptHostObjectsOnceAndAdoptsSingleton) {
    engine::Engine eng;
    // The object exists before the first Instance call, so MonoSys has to hang its host below this
    // one. A child count of 1 after two Instance calls shows that the host was built once.
    engine::GameObject* authored = engine::GameObject::Create("Singleton");
    MonoSys& sys = MonoSys::Instance();
    EXPECT_EQ(&MonoSys::Instance(), &sys);
    ASSERT_NE(sys.Controller(), nullptr);
    engine::GameObject& host = sys.Controller()->GetGameObject();
    EXPECT_EQ(host.Name(), "MonoController");
    EXPECT_EQ(host.GetTransform().Parent(), &authored->GetTransform());
    EXPECT_EQ(authored->GetTransform().ChildCount(), 1u);
}

TEST(MonoSys, RelaysPauseQuitUpdateAndSceneChanges) {
    engine::Engine eng;
    engine::SceneManager::Register("StartBattle", [] { engine::GameObject::Create("stage"); });
    MonoSys& sys = MonoSys::Instance();
    int pauses = 0, quits = 0, updates = 0;
    std::vector<std::string> scenes;
    std::vector<bool> focus;
    // The address of a local serves as the subscriber's key. RemoveUpdateEvent below takes the
    // same key, so it must be the one used when adding.
    sys.AddApplicationPauseEvent(&pauses, [&] { ++pauses; });
    sys.AddApplicationQuitEvent(&quits, [&] { ++quits; });
    sys.AddUpdateEvent(&updates, [&] { ++updates; });
    sys.AddApplicationFocusEvent(&focus, [&](bool f) { focus.push_back(f); });
    sys.AddSceneChangedEvent(
        &scenes, [&](const std::string& s, engine::LoadSceneMode) { scenes.push_back(s); });
    eng.NotifyPause(true);
    eng.NotifyPause(false);  // coming back raises nothing
    eng.NotifyFocus(false);
    eng.NotifyQuit();
    EXPECT_EQ(pauses, 1);
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(focus, std::vector<bool>{false});
    eng.RunFrames(3);
    EXPECT_EQ(updates, 3);
    engine::SceneManager::Load("StartBattle");
    eng.Step();
    // Loading the scene that is already current still counts as a change, so its name is recorded
    // twice.
    engine::SceneManager::Load("StartBattle");
    eng.Step();
    EXPECT_EQ(scenes, (std::vector<std::string>{"StartBattle", "StartBattle"}));
    // The host and every subscription survive the loads.
    EXPECT_NE(sys.Controller(), nullptr);
    // Three frames from RunFrames and one Step after each of the two loads make 5.
    EXPECT_EQ(updates, 5);
    sys.RemoveUpdateEvent(&updates);
    eng.Step();
    EXPECT_EQ(updates, 5);
}

TEST(MonoSys, DelayCallRespectsClockAndCancellation) {
    engine::Engine eng;
    MonoSys& sys = MonoSys::Instance();
    int real = 0, scaled = 0, cancelled = 0, zero = 0;
    sys.DelayCall(
        0.5f, [&] { ++real; }, true);
    sys.DelayCall(
        0.5f, [&] { ++scaled; }, false);
    auto id = sys.DelayCall(
        0.1f, [&] { ++cancelled; }, true);
    sys.DelayCall(
        0.0f, [&] { ++zero; }, false);
    EXPECT_EQ(zero, 0);  // never inside the call
    // The call is stopped before any frame has run, so its 0.1 s cannot have passed yet.
    sys.StopCoroutine(id);
    eng.Step();
    EXPECT_EQ(zero, 1);                // on the next frame
    engine::Time::SetTimeScale(0.0f);  // the clock guard freezes the game
    eng.RunSeconds(1.0);
    EXPECT_EQ(real, 1);
    EXPECT_EQ(scaled, 0);
    engine::Time::SetTimeScale(1.0f);
    // The scaled call has only the single Step before the freeze behind it. The 0.6 s now exceed
    // its whole 0.5 s, so it must fire however long that frame was.
    eng.RunSeconds(0.6);
    EXPECT_EQ(scaled, 1);
    EXPECT_EQ(zero, 1);
    EXPECT_EQ(cancelled, 0);
}

struct Owner : engine::Component {};

TEST(MonoSys, DelayCallOfDestroyedOwnerIsSkipped) {
    engine::Engine eng;
    auto* go = engine::GameObject::Create("owner");
    Owner* owner = go->AddComponent<Owner>();
    int ran = 0;
    MonoSys::Instance().DelayCall(
        0.2f, [&] { ++ran; }, true, owner->Id());
    // The owner is gone before the 0.2 s are over. The call runs on real time, so the owner check
    // holds on that clock too.
    engine::Destroy(go);
    eng.RunSeconds(0.5);
    EXPECT_EQ(ran, 0);
}

TEST(MonoSys, FreshEngineGetsFreshHost) {
    {
        // The inner scope ends this engine before eng2 is built. Its subscription must go with it,
        // or the count below would be 1.
        engine::Engine eng;
        MonoSys::Instance().AddUpdateEvent(&eng, [] {});
    }
    engine::Engine eng2;
    MonoSys& sys = MonoSys::Instance();
    ASSERT_NE(sys.Controller(), nullptr);
    EXPECT_EQ(sys.Controller()->UpdateEvent.Count(), 0u);
    // No "Singleton" was authored here, so finding one shows that MonoSys creates the parent
    // itself when there is none to adopt.
    EXPECT_NE(engine::Find("Singleton"), nullptr);
}

}  // namespace
