// The terrain as drawn: chunks built on first sight and re-uploaded only when a block in them
// changed, chunks outside the view skipped, intact ground kept at two triangles a block, and
// the layers never drawing the same surface twice.
#include "game/battle/view/TerrainView.h"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include <memory>

#include "engine/core/Engine.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/SceneRenderer.h"
#include "engine/scene/GameObject.h"
#include "game/battle/world/DTerrain.h"
#include "game/battle/world/DigShape.h"
#include "game/battle/world/MapRoot.h"

namespace game {
namespace {

class TerrainViewTest : public ::testing::Test {
protected:
    TerrainViewTest() {
        engine::EngineOptions o;
        o.FrameSeconds = 0.02;
        _engine = std::make_unique<engine::Engine>(std::move(o));
        _physics = std::make_unique<engine::PhysicsSystem>(*_engine);
        engine::render::SetCurrentRenderer(&_renderer);
        _root = engine::GameObject::Create("Map");
        _map = _root->AddComponent<MapRoot>();
        _map->XCnt = 24;
        _map->ZCnt = 24;
        auto layer = [&](const char* name, float depth, float lift, bool collide) {
            engine::GameObject* go = engine::GameObject::Create(name, _root);
            go->GetTransform().SetLocalPosition({0.0f, lift, 0.0f});
            auto* t = go->AddComponent<DTerrain>();
            t->Depth = depth;
            t->IsNeedPhyCollider = collide;
            t->IsSyncData = collide;
            t->SimplifyEpsilonPercent = 1.5f;
            return t;
        };
        _map->MidLayer = layer("MidLayer", 1.0f, 0.0f, true);
        _map->TopLayer = layer("TopLayer", 0.1f, 0.002f, false);
        _map->Create();
        _view = _root->AddComponent<TerrainView>();
        _view->Bind(*_map, MapLook{}, -0.6f);
        _camera = engine::GameObject::Create("Camera")->AddComponent<engine::render::Camera>();
        LookFrom({12, 40, -8}, {12, 0, 12});
    }
    ~TerrainViewTest() override {
        _engine.reset();
        _physics.reset();
        engine::render::SetCurrentRenderer(nullptr);
    }

    void LookFrom(glm::vec3 eye, glm::vec3 at) {
        engine::Transform& t = _camera->GetTransform();
        t.SetPosition(eye);
        t.SetRotation(glm::quatLookAtLH(glm::normalize(at - eye), glm::vec3(0, 1, 0)));
    }

    engine::render::RenderPass Draw() {
        engine::render::RenderPass pass;
        pass.Width = 1280;
        pass.Height = 720;
        std::vector<engine::render::RenderPass> offscreen;
        engine::render::CollectScene(pass, offscreen);
        return pass;
    }

    void Carve(glm::vec2 at, float radius) {
        DigShape shape;
        shape.DigRadius = radius;
        shape.SetMoveFlag(DigShape::Disc);
        shape.SetCurrentDigPos(at);
        shape.BuildVertices(at);
        _map->ExecuteClip(shape, 3, 1, 5.0f, 0);
        _engine->Step();  // the rebuild runs with the next step
    }

    engine::render::NullRenderer _renderer;
    std::unique_ptr<engine::Engine> _engine;
    std::unique_ptr<engine::PhysicsSystem> _physics;
    engine::GameObject* _root = nullptr;
    MapRoot* _map = nullptr;
    TerrainView* _view = nullptr;
    engine::render::Camera* _camera = nullptr;
};

TEST_F(TerrainViewTest, ChunksAreBuiltOnceAndAgainOnlyWhereABlockChanged) {
    EXPECT_EQ(_view->ChunkCount(), 2 * 9);  // two layers of 3 × 3 chunks of 8 × 8 blocks
    Draw();
    EXPECT_EQ(_view->ChunkRebuilds(), 18);
    Draw();
    _engine->RunFrames(3);
    Draw();
    EXPECT_EQ(_view->ChunkRebuilds(), 18);  // nothing changed: nothing rebuilt or uploaded

    // A small hole in the middle of the centre chunk touches only that chunk in each layer.
    Carve({12.0f, 12.0f}, 0.3f);
    Draw();
    EXPECT_EQ(_view->ChunkRebuilds(), 20);
    Draw();
    EXPECT_EQ(_view->ChunkRebuilds(), 20);
}

TEST_F(TerrainViewTest, IntactGroundIsTwoTrianglesABlockAndTheLowerLayerShowsNoTopFaces) {
    Draw();
    // Top faces of the upper layer only: 576 blocks × 2; walls along the slab's edge from both
    // layers (96 edge segments × 2 triangles × 2 layers).
    EXPECT_EQ(_view->TrianglesLastPass(), 576 * 2 + 96 * 2 * 2);
}

TEST_F(TerrainViewTest, ChunksOutsideTheViewAreNotDrawnOrBuilt) {
    LookFrom({2, 6, -4}, {2, 0, 2});  // close over the first chunk's corner
    const engine::render::RenderPass near = Draw();
    EXPECT_LT(_view->ChunksDrawnLastPass(), 18);
    EXPECT_LT(_view->ChunkRebuilds(), 18);
    LookFrom({12, 0, -60}, {12, -60, -120});  // looking away, down into the sky
    Draw();
    EXPECT_EQ(_view->ChunksDrawnLastPass(), 0);
    (void)near;
}

}  // namespace
}  // namespace game
