// World effects: plays through the pool, expiry on frame time, attached looping effects that
// only end when asked, the error line for an effect that does not exist, and drawing that
// follows the effect's age without touching the game's random stream.
#include "game/battle/view/EffectService.h"

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/SceneRenderer.h"
#include "engine/scene/GameObject.h"

namespace game {
namespace {

// Runs the effect service inside an engine with fixed 0.1 s frames, so that lifetimes can be
// counted in frames. The constructor adds the service to an object, installs a render hook that
// collects the scene, and runs one frame so that drawing has happened before a test plays an
// effect. Tests then play effects, advance frames and read the playing count, the children of the
// service's root or the collected draw items. The collected pass of the hook itself is thrown
// away; it is there to make the scene count as drawn.
class EffectServiceTest : public ::testing::Test {
protected:
    EffectServiceTest() {
        engine::EngineOptions o;
        o.FrameSeconds = 0.1;
        _engine = std::make_unique<engine::Engine>(std::move(o));
        _fx = engine::GameObject::Create("EffectService")->AddComponent<EffectService>();
        // Effects are made only while the scene is drawn, as in a window.
        _engine->SetRenderHook([] {
            engine::render::RenderPass pass;
            pass.Width = 640;
            pass.Height = 360;
            std::vector<engine::render::RenderPass> offscreen;
            engine::render::CollectScene(pass, offscreen);
        });
        _engine->RunFrames(1);
    }
    std::unique_ptr<engine::Engine> _engine;
    EffectService* _fx = nullptr;
};

TEST_F(EffectServiceTest, ADigEffectIsGoneOnTheFirstFrameItsLifeHasPassed) {
    _fx->PlayDigFX({1, 0, 2}, 0.5f, 1.0f);
    ASSERT_EQ(_fx->PlayingCount(), 1u);
    // The effect's object hangs under the service's root; the null check lets the assertion below
    // report a missing child instead of dereferencing it.
    engine::GameObject* go = _fx->RootTf()->GetTransform().GetChild(0) != nullptr
                                 ? &_fx->RootTf()->GetTransform().GetChild(0)->GetGameObject()
                                 : nullptr;
    ASSERT_NE(go, nullptr);
    EXPECT_EQ(go->GetTransform().Position(), glm::vec3(1, 0, 2));
    _engine->RunFrames(4);  // 0.4 s
    EXPECT_EQ(_fx->PlayingCount(), 1u);
    _engine->RunFrames(1);  // 0.5 s
    EXPECT_EQ(_fx->PlayingCount(), 0u);
    // Expiry lowers the count at once; the test allows one more frame before it expects the object
    // to have left the root.
    _engine->RunFrames(1);
    EXPECT_EQ(_fx->RootTf()->GetTransform().ChildCount(), 0u);  // the object went too
}

TEST_F(EffectServiceTest, AnAttachedLoopStaysUntilDestroyedAndItemsAreReused) {
    engine::GameObject* holder = engine::GameObject::Create("Holder");
    // A negative duration makes a loop with no end of its own, and the last argument becomes the
    // local scale.
    FXItem* loop = _fx->PlayFX("DustPuff", *holder, -1.0f, 2.0f);
    ASSERT_NE(loop, nullptr);
    EXPECT_TRUE(loop->IsLoop);
    ASSERT_NE(loop->ItemGo.Get(), nullptr);
    EXPECT_EQ(loop->ItemGo->GetTransform().Parent(), &holder->GetTransform());
    EXPECT_EQ(loop->ItemGo->GetTransform().LocalScale(), glm::vec3(2.0f));
    // Five seconds of frames, far beyond the lives used elsewhere here, must not end the loop.
    _engine->RunFrames(50);
    EXPECT_EQ(_fx->PlayingCount(), 1u);
    _fx->DestoryFxItem(loop);
    EXPECT_EQ(_fx->PlayingCount(), 0u);
    // The released item comes back for the next play.
    _fx->PlayFX("DustPuff", glm::vec3(0.0f), 1.0f, 1.0f);
    // Two plays after one release must count as two effects, so a reused item may not be handed
    // out twice. The old loop pointer is not used after the release.
    _fx->PlayDigFX(glm::vec3(0.0f), 1.0f, 1.0f);
    EXPECT_EQ(_fx->PlayingCount(), 2u);
}

TEST_F(EffectServiceTest, AMissingEffectLogsItsPathAndPlaysNothing) {
    // Must exist before the play, as it gathers the lines logged during its life.
    engine::LogCapture log;
    _fx->PlayFX("Boom", glm::vec3(0.0f), 1.0f, 1.0f);
    EXPECT_EQ(_fx->PlayingCount(), 0u);
    bool found = false;
    for (const auto& line : log.Lines()) {
        found = found || (line.Level == spdlog::level::err && line.Text == "PlayFX Error Boom");
    }
    EXPECT_TRUE(found);
    // The cast selects the template overload; a null template plays nothing and does not crash.
    _fx->PlayFX(static_cast<const engine::Template*>(nullptr), glm::vec3(0.0f), 1.0f, 1.0f);
    EXPECT_EQ(_fx->PlayingCount(), 0u);
}

TEST_F(EffectServiceTest, NothingIsMadeWhileTheSceneIsNotDrawn) {
    _engine->SetRenderHook(nullptr);
    // The fixture's first frame was drawn, so frames without a hook have to pass before the
    // service treats the scene as undrawn.
    _engine->RunFrames(2);
    _fx->PlayDigFX({1, 0, 2}, 0.5f, 1.0f);
    _fx->PlayFX("DustPuff", glm::vec3(0.0f), 1.0f, 1.0f);
    EXPECT_EQ(_fx->PlayingCount(), 0u);
    EXPECT_EQ(_fx->RootTf()->GetTransform().ChildCount(), 0u);
}

TEST_F(EffectServiceTest, EffectsDrawFromTheirAgeAndLeaveTheGameRandomAlone) {
    engine::render::NullRenderer renderer;
    engine::render::SetCurrentRenderer(&renderer);
    auto* cam = engine::GameObject::Create("Camera");
    cam->GetTransform().SetPosition({0, 2, -6});
    cam->AddComponent<engine::render::Camera>();
    // A copy of the generator's state. If both give the same next number later, nothing drew from
    // the engine's generator in between.
    engine::Random before = _engine->Rng();
    _fx->PlayDigFX({0, 0, 0}, 0.5f, 1.0f);
    _engine->RunFrames(1);
    engine::render::RenderPass pass;
    pass.Width = 640;
    pass.Height = 360;
    std::vector<engine::render::RenderPass> offscreen;
    engine::render::CollectScene(pass, offscreen);
    EXPECT_GT(pass.Items.size(), 0u);                       // clods in flight
    EXPECT_EQ(_engine->Rng().NextU64(), before.NextU64());  // no draw was taken
    _engine->RunFrames(10);                                 // past every particle's life
    // Emptied so that the second count holds only what the second collection adds.
    pass.Items.clear();
    engine::render::CollectScene(pass, offscreen);
    EXPECT_EQ(pass.Items.size(), 0u);
    // The renderer is a local object, so the global pointer to it is cleared before it goes out of
    // scope.
    engine::render::SetCurrentRenderer(nullptr);
}

}  // namespace
}  // namespace game
