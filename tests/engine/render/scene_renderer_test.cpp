// Scene collection with the null renderer: what a camera sees becomes draw items with the
// right world matrices, the rest is culled; meshes upload once when first drawn; moving bodies
// are drawn between their last two physics poses.
#include "engine/render/SceneRenderer.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/SceneComponents.h"
#include "engine/scene/GameObject.h"

namespace engine::render {
namespace {

MeshData UnitCube() {
    MeshData data;
    for (int i = 0; i < 8; ++i) {
        Vertex v;
        v.Position = {i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f};
        data.Vertices.push_back(v);
    }
    data.Indices = {0, 1, 2, 1, 3, 2};
    return data;
}

class SceneCollect : public ::testing::Test {
protected:
    void SetUp() override { SetCurrentRenderer(&_renderer); }
    void TearDown() override { SetCurrentRenderer(nullptr); }

    RenderPass Collect(int width = 1280, int height = 720) {
        RenderPass pass;
        pass.Width = width;
        pass.Height = height;
        std::vector<RenderPass> offscreen;
        CollectScene(pass, offscreen);
        return pass;
    }

    // A camera at the origin looking along +z.
    Camera* MakeCamera() {
        auto* go = GameObject::Create("Camera");
        return go->AddComponent<Camera>();
    }

    MeshRenderer* MakeRenderer(const char* name, glm::vec3 position, GameObject* parent = nullptr) {
        auto* go = GameObject::Create(name, parent);
        go->GetTransform().SetLocalPosition(position);
        auto* r = go->AddComponent<MeshRenderer>();
        r->Mesh = _cube;
        return r;
    }

    NullRenderer _renderer;
    Engine _engine;
    MeshHandle _cube = MakeMesh(UnitCube());
};

TEST_F(SceneCollect, WithoutACameraNothingOfTheSceneIsDrawn) {
    MakeRenderer("A", {0, 0, 5});
    EXPECT_FALSE(Collect().DrawScene);
    EXPECT_EQ(_cube->UploadCount(), 0);  // nothing drawn, nothing uploaded
}

TEST_F(SceneCollect, OnlyWhatTheCameraSeesIsDrawnWithItsWorldMatrix) {
    MakeCamera();
    MeshRenderer* ahead = MakeRenderer("Ahead", {0, 0, 10});
    MakeRenderer("Behind", {0, 0, -10});
    MakeRenderer("FarLeft", {-200, 0, 10});
    auto* parent = GameObject::Create("Parent");
    parent->GetTransform().SetLocalPosition({1, 0, 20});
    parent->GetTransform().SetLocalScale(glm::vec3(2.0f));
    MakeRenderer("Child", {0, 1, 0}, parent);
    auto* hidden = GameObject::Create("Hidden");
    MakeRenderer("UnderHidden", {0, 0, 10}, hidden);
    hidden->SetActive(false);
    MeshRenderer* otherLayer = MakeRenderer("OtherLayer", {0, 0, 10});
    otherLayer->GetGameObject().SetLayer(3);
    Camera::MainCamera()->CullingMask = ~(1u << 3);

    const RenderPass pass = Collect();
    ASSERT_TRUE(pass.DrawScene);
    ASSERT_EQ(pass.Items.size(), 2u);
    EXPECT_EQ(pass.Items[0].Model, ahead->GetTransform().LocalToWorldMatrix());
    // Child: parent translation, then the parent's scale applied to the child's offset.
    EXPECT_EQ(glm::vec3(pass.Items[1].Model[3]), glm::vec3(1, 2, 20));
    EXPECT_FLOAT_EQ(pass.Items[1].Model[0][0], 2.0f);
    EXPECT_EQ(pass.Items[0].Mesh, pass.Items[1].Mesh);
    EXPECT_EQ(_cube->UploadCount(), 1);  // shared by both, uploaded once
}

TEST_F(SceneCollect, AspectComesFromThePassAndAWideBoxAtTheEdgeIsKept) {
    MakeCamera();
    // Just inside a 2:1 view's left edge at this depth, outside a 1:1 view's.
    MakeRenderer("Edge", {-9, 0, 10});
    EXPECT_EQ(Collect(2000, 1000).Items.size(), 1u);
    EXPECT_EQ(Collect(1000, 1000).Items.size(), 0u);
    const RenderPass wide = Collect(2000, 1000);
    EXPECT_NEAR(wide.Camera.Projection[1][1] / wide.Camera.Projection[0][0], 2.0f, 1e-4f);
}

TEST_F(SceneCollect, ChangedMeshDataIsUploadedAgainOnlyWhenDrawn) {
    MakeCamera();
    MakeRenderer("A", {0, 0, 5});
    Collect();
    Collect();
    EXPECT_EQ(_cube->UploadCount(), 1);
    _cube->SetData(UnitCube());
    EXPECT_EQ(_cube->UploadCount(), 1);
    Collect();
    EXPECT_EQ(_cube->UploadCount(), 2);
    // A new renderer knows none of the old ids: the mesh is created there again.
    NullRenderer other;
    SetCurrentRenderer(&other);
    Collect();
    EXPECT_EQ(other.MeshCount(), 1);
    EXPECT_EQ(_cube->UploadCount(), 3);
}

TEST_F(SceneCollect, OffscreenCamerasGetTheirOwnPassAtTheirTargetSize) {
    MakeCamera()->Main = true;
    Camera* preview = MakeCamera();
    preview->Target = _renderer.CreateRenderTarget(256, 128);
    preview->TargetWidth = 256;
    preview->TargetHeight = 128;
    MakeRenderer("A", {0, 0, 5});
    RenderPass window;
    window.Width = 1280;
    window.Height = 720;
    std::vector<RenderPass> offscreen;
    CollectScene(window, offscreen);
    ASSERT_EQ(offscreen.size(), 1u);
    EXPECT_EQ(offscreen[0].Target, preview->Target);
    EXPECT_EQ(offscreen[0].Width, 256);
    EXPECT_EQ(offscreen[0].Items.size(), 1u);
    EXPECT_EQ(window.Items.size(), 1u);
}

// A drawer that records the calls it gets.
class CountingDrawer : public SceneDrawer {
public:
    int Placed = 0;
    int Prepared = 0;
    int Collected = 0;
    void PlaceCameras(const FrameView&) override { ++Placed; }
    void Prepare(const FrameView&, const std::vector<PassView>&) override { ++Prepared; }
    void Collect(const PassView&, std::vector<DrawItem>& items) override {
        ++Collected;
        items.push_back(DrawItem{});
    }
};

TEST_F(SceneCollect, DrawersRunOnlyForDrawnFramesOncePerFrameAndPass) {
    auto* drawer = GameObject::Create("Drawer")->AddComponent<CountingDrawer>();
    _engine.RunFrames(3);  // no drawing: no calls
    EXPECT_EQ(drawer->Placed + drawer->Prepared + drawer->Collected, 0);
    Collect();  // no camera: cameras are placed, nothing else
    EXPECT_EQ(drawer->Placed, 1);
    EXPECT_EQ(drawer->Prepared, 0);
    MakeCamera();
    const RenderPass pass = Collect();
    EXPECT_EQ(drawer->Placed, 2);
    EXPECT_EQ(drawer->Prepared, 1);
    EXPECT_EQ(drawer->Collected, 1);
    EXPECT_EQ(pass.Items.size(), 1u);
}

class SceneInterpolation : public SceneCollect {
protected:
    SceneInterpolation() : _physics(_engine) {}
    PhysicsSystem _physics;
};

TEST_F(SceneInterpolation, MovingBodiesAreDrawnBetweenTheirLastTwoStepPoses) {
    MakeCamera();
    MeshRenderer* r = MakeRenderer("Body", {0, 0, 10});
    GameObject& body = r->GetGameObject();
    auto* rb = body.AddComponent<Rigidbody>();
    rb->SetUseGravity(false);
    body.AddComponent<SphereCollider>()->SetRadius(0.5f);
    auto* child = MakeRenderer("Part", {0, 1, 0}, &body);

    // Half a step per frame: every second frame steps, the others lie halfway.
    _engine.SetFrameSeconds(0.01);
    rb->SetVelocity({1, 0, 0});
    _engine.RunFrames(2);  // one step
    const glm::vec3 afterFirst = body.GetTransform().Position();
    _engine.RunFrames(2);  // a second step
    const glm::vec3 afterSecond = body.GetTransform().Position();
    ASSERT_GT(afterSecond.x, afterFirst.x);
    _engine.RunFrames(1);  // halfway to the next step
    ASSERT_NEAR(_engine.FixedStepAlpha(), 0.5f, 1e-3f);

    RenderPass pass = Collect();
    ASSERT_EQ(pass.Items.size(), 2u);
    const float mid = (afterFirst.x + afterSecond.x) * 0.5f;
    EXPECT_NEAR(pass.Items[0].Model[3].x, mid, 1e-4f);
    EXPECT_NEAR(pass.Items[1].Model[3].x, mid, 1e-4f);  // children ride along
    EXPECT_NEAR(pass.Items[1].Model[3].y, 1.0f, 1e-4f);
    EXPECT_NEAR(DrawnPosition(body.GetTransform(), 0.5f).x, mid, 1e-4f);
    // The simulation's own pose is untouched by drawing.
    EXPECT_EQ(body.GetTransform().Position(), afterSecond);

    // Moved by hand after the step: drawn exactly where it was put.
    body.GetTransform().SetPosition({3, 0, 12});
    pass = Collect();
    EXPECT_EQ(glm::vec3(pass.Items[0].Model[3]), glm::vec3(3, 0, 12));
    EXPECT_EQ(glm::vec3(pass.Items[1].Model[3]), glm::vec3(3, 1, 12));
    (void)child;
}

TEST_F(SceneInterpolation, ATeleportedBodyDoesNotSlideFromWhereItWas) {
    MakeCamera();
    MeshRenderer* r = MakeRenderer("Body", {0, 0, 10});
    GameObject& body = r->GetGameObject();
    auto* rb = body.AddComponent<Rigidbody>();
    rb->SetUseGravity(false);
    rb->SetIsKinematic(true);
    body.AddComponent<SphereCollider>()->SetRadius(0.5f);
    _engine.SetFrameSeconds(0.01);
    _engine.RunFrames(2);
    rb->SetPosition({5, 0, 10});  // a revival somewhere else
    _engine.RunFrames(2);
    _engine.RunFrames(1);
    const RenderPass pass = Collect();
    ASSERT_EQ(pass.Items.size(), 1u);
    EXPECT_NEAR(pass.Items[0].Model[3].x, 5.0f, 1e-4f);
}

}  // namespace
}  // namespace engine::render
