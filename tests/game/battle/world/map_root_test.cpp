// The map on the engine: layers built and carved together, the hole grid, refill timing on
// scaled time, collision meshes following carves, track mark pooling and late callbacks.
#include "game/battle/world/MapRoot.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Template.h"
#include "game/battle/world/DBlock.h"
#include "game/battle/world/DTerrain.h"
#include "game/battle/world/DTrackUnit.h"
#include "game/battle/world/DigShape.h"

namespace {

using game::DBlock;
using game::DigShape;
using game::DTerrain;
using game::MapRoot;

// Builds a 10 by 10 map of two layers on a real engine and checks how carving changes its meshes,
// colliders, hole grid and track marks over time. Each test starts with BuildMap(), which sets up
// both layers before creating the map; CarveDisc() then sends a disc through MapRoot::ExecuteClip.
// Refills and mark recycling come due while the engine runs, so carves alternate with RunSeconds
// or RunFrames. Blocks are addressed by column then row, but HoleFlag takes the row first and
// gives 1 for ground and 0 for a hole.
class MapScene : public ::testing::Test {
protected:
    MapScene() {
        engine::EngineOptions o;
        o.FrameSeconds = 0.02;  // one physics step per frame
        engine_ = std::make_unique<engine::Engine>(std::move(o));
        physics_ = std::make_unique<engine::PhysicsSystem>(*engine_);
        auto track = std::make_shared<engine::Template>();
        track->Name = "TrackMark";
        track->Build = [](const engine::Template&) {
            engine::GameObject* go = engine::GameObject::Create("TrackMark");
            go->AddComponent<game::DTrackUnit>();
            return go;
        };
        engine_->Templates().Register(track);
    }
    // The engine is reset first on purpose: by default the members would go in reverse order, and
    // the physics system would be gone before the engine.
    ~MapScene() override {
        engine_.reset();
        physics_.reset();
    }

    // A 10 × 10 map: the top layer collides and writes the hole grid, the middle layer
    // carries the trigger boxes.
    MapRoot* BuildMap(float blockSize = 1) {
        engine::GameObject* root = engine::GameObject::Create("Map");
        MapRoot* map = root->AddComponent<MapRoot>();
        // Both layers are children of the map object, so destroying the map takes them and their
        // blocks along.
        engine::GameObject* mid = engine::GameObject::Create("MidLayer", root);
        DTerrain* midLayer = mid->AddComponent<DTerrain>();
        midLayer->IsNeedPhyCollider = false;
        midLayer->IsNeedPhyTrigger = true;
        midLayer->BlockSize = blockSize;
        engine::GameObject* top = engine::GameObject::Create("TopLayer", root);
        DTerrain* topLayer = top->AddComponent<DTerrain>();
        topLayer->IsSyncData = true;
        topLayer->SimplifyEpsilonPercent = 1;
        topLayer->BlockSize = blockSize;
        map->MidLayer = midLayer;
        map->TopLayer = topLayer;
        map->TrackUnitTemplateList = {"TrackMark"};
        // Comes last, since creation builds the blocks from the layers' flags and block size.
        map->Create();
        return map;
    }

    // A disc-shaped carve by digger `pid` at (x, z).
    static void CarveDisc(MapRoot& map, glm::vec2 at, float radius, int pid, float life) {
        DigShape shape;
        shape.DigRadius = radius;
        // Flag, centre and outline must all be set before the shape is handed to the map.
        shape.SetMoveFlag(DigShape::Disc);
        shape.SetCurrentDigPos(at);
        shape.BuildVertices(at);
        // The fixed 2 is the level that CurHoleLvId() reports in the lifetime test.
        map.ExecuteClip(shape, pid, 2, life, 0);
    }

    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<engine::PhysicsSystem> physics_;
};

TEST_F(MapScene, CreationBuildsBothLayersAndAnIntactGrid) {
    MapRoot* map = BuildMap();
    EXPECT_EQ(MapRoot::Instance(), map);
    EXPECT_EQ(map->TopLayer->BlockCount(), 100);
    EXPECT_EQ(map->MidLayer->BlockCount(), 100);
    // The middle layer is built first.
    EXPECT_LT(map->MidLayer->Block(0, 0)->GetGameObject().Id(),
              map->TopLayer->Block(0, 0)->GetGameObject().Id());
    EXPECT_EQ(map->TopLayer->Block(3, 4)->GetGameObject().Name(), "DBlock");
    for (int z = 0; z < 10; ++z) {
        for (int x = 0; x < 10; ++x) {
            EXPECT_EQ(map->HoleFlag(z, x), 1);
        }
    }
}

TEST_F(MapScene, CheckPosIsHoleAnswersForTheBlockUnderThePoint) {
    MapRoot* map = BuildMap();
    // The disc covers x 3.2 to 3.8 and z 4.2 to 4.8, all within column 3, row 4, so a single grid
    // cell changes.
    CarveDisc(*map, {3.5f, 4.5f}, 0.3f, 1, 5.0f);
    EXPECT_EQ(map->HoleFlag(4, 3), 0);
    struct Case {
        float x;
        float z;
        bool hole;
    };
    // The answer is per block, so even a corner the disc never touched counts as a hole, and so
    // does everything off the grid. The point at x = -0.5 guards the rounding: plain truncation
    // would give column 0, which is intact, while rounding down gives -1, off the grid. On the far
    // side 10.0 is already outside and 9.99 is still in the last block.
    const Case cases[] = {
        {3.5f, 4.5f, true},                         // over the carved block
        {3.0f, 4.0f, true},                         // its lower corner belongs to it
        {2.5f, 3.5f, false},                        // diagonally before it: intact ground
        {3.99f, 4.99f, true},                       // still inside
        {4.0f, 4.5f, false},                        // the next column
        {0.5f, 0.5f, false},  {-0.5f, 0.5f, true},  // off the grid on the left
        {-1.5f, 0.5f, true},  {10.5f, 0.5f, true}, {0.5f, 10.0f, true}, {9.99f, 9.99f, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(map->CheckPosIsHole(c.x, c.z), c.hole) << c.x << "," << c.z;
    }
}

TEST_F(MapScene, HoleLastsTheFirstCarvesLifeTimeThenRefillsWhole) {
    MapRoot* map = BuildMap();
    DBlock* block = map->TopLayer->Block(3, 4);
    // A copy taken before any carve, to prove later that the refill restores the very same
    // outline.
    const game::PolygonList born = block->Polygons();
    CarveDisc(*map, {3.5f, 4.5f}, 0.3f, 1, 5.0f);
    engine_->RunSeconds(4.0);
    // Carved at t = 4 with a life of 5, this would keep the hole open until t = 9 if it restarted
    // the clock. It takes over the ownership only, and the refill still comes at t = 5.
    CarveDisc(*map, {3.5f, 4.4f}, 0.35f, 2, 5.0f);
    EXPECT_EQ(block->CurHoleOwnerPId(), 2);
    EXPECT_EQ(map->HoleFlag(4, 3), 0);
    // t = 4.9, just before the refill is due.
    engine_->RunSeconds(0.9);
    EXPECT_EQ(map->HoleFlag(4, 3), 0);
    engine_->RunSeconds(0.2);  // t = 5.1: the first carve's refill has run
    EXPECT_EQ(map->HoleFlag(4, 3), 1);
    EXPECT_EQ(block->CurHoleOwnerPId(), -1);
    // A refill clears the owner but leaves the level of the last carve in place.
    EXPECT_EQ(block->CurHoleLvId(), 2);
    EXPECT_EQ(block->Polygons(), born);
    // Six indices are two triangles, the plain square of an uncut block.
    EXPECT_EQ(block->Mesh().TopIndexCount, 6);
    // The next carve starts a new cycle.
    CarveDisc(*map, {3.5f, 4.5f}, 0.3f, 3, 1.0f);
    EXPECT_EQ(map->HoleFlag(4, 3), 0);
    // The life of 1 s has passed, so the earlier refill left nothing behind that would block a new
    // one.
    engine_->RunSeconds(1.1);
    EXPECT_EQ(map->HoleFlag(4, 3), 1);
}

TEST_F(MapScene, RefillRunsOnScaledTime) {
    MapRoot* map = BuildMap();
    CarveDisc(*map, {3.5f, 4.5f}, 0.3f, 1, 1.0f);
    engine_->GetTime().TimeScale = 0;
    // Three times the hole's life goes by, yet at scale 0 none of it counts towards the refill.
    engine_->RunSeconds(3.0);
    EXPECT_EQ(map->HoleFlag(4, 3), 0);
    engine_->GetTime().TimeScale = 1;
    engine_->RunSeconds(1.1);
    EXPECT_EQ(map->HoleFlag(4, 3), 1);
}

TEST_F(MapScene, CollisionFollowsTheCarvesAndABodyDropsThroughTheHole) {
    MapRoot* map = BuildMap();
    engine::GameObject* ball = engine::GameObject::Create("Ball");
    // (5, 5) is the corner shared by four blocks, and 0.3 is slightly above the resting height of
    // 0.25, the ball's radius.
    ball->GetTransform().SetPosition({5.0f, 0.3f, 5.0f});
    ball->AddComponent<engine::Rigidbody>();
    ball->AddComponent<engine::SphereCollider>()->SetRadius(0.25f);
    engine_->RunSeconds(1.0);
    const float resting = ball->GetTransform().Position().y;
    EXPECT_NEAR(resting, 0.25f, 0.05f);  // stands on intact ground

    DBlock* under = map->TopLayer->Block(4, 4);
    auto* collider = under->GetGameObject().GetComponent<engine::MeshCollider>();
    ASSERT_NE(collider, nullptr);
    const size_t intactTriangles = collider->TriangleCount();
    // Cuts into all four blocks around the corner at once. The opening, 0.9 in radius, leaves a
    // ball of radius 0.25 ample room to fall through.
    CarveDisc(*map, {5.0f, 5.0f}, 0.9f, 1, 5.0f);
    engine_->RunSeconds(1.0);
    EXPECT_NE(collider->TriangleCount(), intactTriangles);
    EXPECT_LT(ball->GetTransform().Position().y, -0.5f);
}

TEST_F(MapScene, WholeBlockCarvedAwayLeavesNoCollisionThenComesBack) {
    MapRoot* map = BuildMap();
    DBlock* block = map->TopLayer->Block(4, 4);
    auto* collider = block->GetGameObject().GetComponent<engine::MeshCollider>();
    // The corners of the block are about 0.71 from its centre, so a radius of 2 swallows it whole.
    CarveDisc(*map, {4.5f, 4.5f}, 2.0f, 1, 2.0f);
    engine_->RunFrames(1);
    EXPECT_TRUE(block->Mesh().Empty());
    EXPECT_EQ(collider->TriangleCount(), 0u);
    // With no triangles left the collider has to give up its physics body, and the refill must
    // bring it back.
    EXPECT_FALSE(collider->HasBody());
    engine_->RunSeconds(2.1);
    EXPECT_EQ(block->Mesh().TopIndexCount, 6);
    EXPECT_TRUE(collider->HasBody());
}

TEST_F(MapScene, TriggerBoxesSpanTheirBlockAtAnyBlockSize) {
    MapRoot* map = BuildMap(2.0f);
    DBlock* block = map->MidLayer->Block(1, 2);
    auto* box = block->GetGameObject().GetComponent<engine::BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->IsTrigger());
    EXPECT_EQ(box->Size(), glm::vec3(2.0f, 1.0f, 2.0f));
    // With blocks of 2 units, block (1, 2) spans x 2 to 4 and z 4 to 6, which puts the centre at 3
    // and 5. The box is 1 high and hangs below the surface, so its centre is at -0.5.
    EXPECT_EQ(box->Center(), glm::vec3(3.0f, -0.5f, 5.0f));
    EXPECT_EQ(map->TopLayer->Block(1, 2)->GetGameObject().GetComponent<engine::BoxCollider>(),
              nullptr);
    // The hole grid follows the block size too.
    CarveDisc(*map, {3.0f, 5.0f}, 0.3f, 1, 5.0f);
    // 2.1 / 2 falls in column 1, the carved one, and 1.9 / 2 in column 0. A grid that ignored the
    // block size would look for 2.1 in column 2.
    EXPECT_TRUE(map->CheckPosIsHole(2.1f, 4.1f));
    EXPECT_FALSE(map->CheckPosIsHole(1.9f, 4.1f));
}

TEST_F(MapScene, TrackMarksArePooledAndReused) {
    MapRoot* map = BuildMap();
    const std::vector<glm::vec3> three{{1, 0, 1}, {2, 0, 2}, {3, 0, 3}};
    // Taken after the map is built, so that later differences count the marks alone.
    const size_t before = engine_->ObjectCount();
    map->GenTrack(three, 0.5f);
    EXPECT_EQ(engine_->ObjectCount(), before + 3);
    engine::GameObject* first = engine_->Find("TrackMark");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetTransform().Position(), glm::vec3(1, 0, 1));
    // Unscaled time: the marks return even while the game is paused.
    engine_->GetTime().TimeScale = 0;
    engine_->RunSeconds(0.6);
    EXPECT_EQ(map->TrackPoolSize(), 3u);
    EXPECT_FALSE(first->ActiveSelf());
    // Two of the three pooled marks are taken out again: one stays behind and the object count
    // does not grow.
    map->GenTrack({{5, 0, 5}, {6, 0, 6}}, 0.5f);
    EXPECT_EQ(engine_->ObjectCount(), before + 3);
    EXPECT_EQ(map->TrackPoolSize(), 1u);
}

TEST_F(MapScene, LateRefillsAndRecyclesAfterTheMapIsGoneAreSkipped) {
    MapRoot* map = BuildMap();
    CarveDisc(*map, {3.5f, 4.5f}, 0.3f, 1, 1.0f);
    map->GenTrack({{1, 0, 1}}, 1.0f);
    // Both a refill and a recycle are still pending, each due 1 s after it was started, when their
    // map goes away.
    engine::Destroy(&map->GetGameObject());
    engine_->RunFrames(1);
    EXPECT_EQ(MapRoot::Instance(), nullptr);
    engine_->RunSeconds(1.5);  // the refill and the recycle would have fired by now
    EXPECT_EQ(engine_->Find("TrackMark"), nullptr);  // the orphaned mark removed itself
    EXPECT_EQ(engine_->Find("DBlock"), nullptr);
}

TEST_F(MapScene, MissingTrackTemplatesAreReportedOnce) {
    MapRoot* map = BuildMap();
    // Emptied after creation, so the lack of templates is met while laying marks. Three points
    // over two calls must still give a single log line.
    map->TrackUnitTemplateList.clear();
    engine::LogCapture log;
    map->GenTrack({{1, 0, 1}, {2, 0, 2}}, 1.0f);
    map->GenTrack({{1, 0, 1}}, 1.0f);
    EXPECT_EQ(log.Count("map: no track mark templates, no marks are laid"), 1);
}

}  // namespace
