// GUtil / DelayCallUtil delayed calls: scaled vs real time, owners, independent dummies.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "game/core/DelayCallUtil.h"
#include "game/core/GUtil.h"

namespace {

struct Tree : engine::Component {};

TEST(DelayCall, IgnoreTimeScaleChoosesTheClock) {
    using Fn = void (*)(float, std::function<void()>, bool, engine::ComponentId);
    // Both functions share one signature, so the same checks run on each through a pointer, with a
    // new Engine for every pass.
    const Fn variants[] = {&game::GUtil::DelayCall, &game::DelayCallUtil::DelayCall};
    for (Fn delayCall : variants) {
        engine::Engine eng;
        int real = 0, scaled = 0;
        delayCall(0.5f, [&] { ++real; }, true, {});
        delayCall(0.5f, [&] { ++scaled; }, false, {});
        // At scale 0 the scaled clock stands still, so one real second fires only the call that
        // ignores the scale.
        engine::Time::SetTimeScale(0.0f);
        eng.RunSeconds(1.0);
        EXPECT_EQ(real, 1);
        EXPECT_EQ(scaled, 0);
        engine::Time::SetTimeScale(1.0f);
        // None of the 0.5 s was used up while frozen: 0.4 s is too little, and 0.2 s more makes
        // 0.6 s.
        eng.RunSeconds(0.4);
        EXPECT_EQ(scaled, 0);
        eng.RunSeconds(0.2);
        EXPECT_EQ(scaled, 1);
        eng.RunSeconds(1.0);
        EXPECT_EQ(real + scaled, 2);  // each fires once
    }
}

TEST(DelayCall, SkippedWhenOwnerDestroyed) {
    engine::Engine eng;
    auto* go = engine::GameObject::Create("tree");
    Tree* tree = go->AddComponent<Tree>();
    int ran = 0;
    game::DelayCallUtil::DelayCall(
        0.2f, [&] { ++ran; }, false, tree->Id());
    // The owner goes before the 0.2 s are up, and the 1 s run passes that point, so a count of 0
    // means dropped, not still waiting.
    engine::Destroy(go);
    eng.RunSeconds(1.0);
    EXPECT_EQ(ran, 0);
}

}  // namespace
