// Tweens: scaled vs unscaled updates, completion, target death kills silently.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "engine/tween/Tween.h"

namespace {

// Runs tweens on the virtual clock and checks when they finish. A value tween reads through a
// getter and writes through a setter, both bound to the test's locals, so those must outlive it.
// Time scale 0 holds tweens back unless SetUpdate(true) puts them on unscaled time; finished or
// killed ones leave the active count.
TEST(Tween, ScaledWaitsForTimeScaleUnscaledDoesNot) {
    engine::Engine eng;
    float scaledValue = 1.0f, realValue = 1.0f;
    int scaledDone = 0, realDone = 0;
    auto& tw = engine::Tweens::Current();
    tw.To([&] { return scaledValue; }, [&](float v) { scaledValue = v; }, 0.0f, 0.5f)
        .OnComplete([&] { ++scaledDone; });
    tw.To([&] { return realValue; }, [&](float v) { realValue = v; }, 0.0f, 0.5f)
        .SetUpdate(true)
        .OnComplete([&] { ++realDone; });
    engine::Time::SetTimeScale(0.0f);
    eng.RunSeconds(1.0);
    EXPECT_EQ(scaledDone, 0);
    EXPECT_EQ(realDone, 1);
    EXPECT_FLOAT_EQ(realValue, 0.0f);
    engine::Time::SetTimeScale(1.0f);
    eng.RunSeconds(0.6);
    EXPECT_EQ(scaledDone, 1);
    EXPECT_FLOAT_EQ(scaledValue, 0.0f);
    EXPECT_EQ(tw.ActiveCount(), 0u);
}

TEST(Tween, MovesTransformAndDiesWithTarget) {
    engine::Engine eng;
    auto* go = engine::GameObject::Create("pop");
    auto& tw = engine::Tweens::Current();
    // Linear easing makes the value at half time predictable: y = 1 after 0.25 s.
    tw.Move(go->GetTransform(), {0, 2, 0}, 0.5f).SetEase(engine::Ease::Linear);
    eng.RunSeconds(0.25);
    EXPECT_NEAR(go->GetTransform().Position().y, 1.0f, 0.05f);
    int completed = 0;
    tw.Scale(go->GetTransform(), glm::vec3(3.0f), 1.0f).OnComplete([&] { ++completed; });
    // Both the unfinished move and the new scale lose their target here; 2 s would have outlasted
    // either.
    engine::Destroy(go);
    eng.RunSeconds(2.0);
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(tw.ActiveCount(), 0u);
}

TEST(Tween, KillWithOrWithoutCompletion) {
    engine::Engine eng;
    auto& tw = engine::Tweens::Current();
    float v = 0.0f;
    int done = 0;
    auto a =
        tw.To([&] { return v; }, [&](float x) { v = x; }, 10.0f, 5.0f).OnComplete([&] { ++done; });
    // Jumps to the end value and runs the callback at once, with no frame stepped.
    a.Kill(true);
    EXPECT_FLOAT_EQ(v, 10.0f);
    EXPECT_EQ(done, 1);
    auto b =
        tw.To([&] { return v; }, [&](float x) { v = x; }, 0.0f, 5.0f).OnComplete([&] { ++done; });
    b.Kill();
    EXPECT_FALSE(b.IsAlive());
    // Longer than the 5 s duration, so a tween still alive would have brought v to 0.
    eng.RunSeconds(6.0);
    EXPECT_EQ(done, 1);
    EXPECT_FLOAT_EQ(v, 10.0f);
}

}  // namespace
