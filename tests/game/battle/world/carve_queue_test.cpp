// The carve queue: queued carves leave the layers as immediate ones do, on one lane or two;
// a queued carve settles its bookkeeping at once; the queue and its layers part in any order.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <thread>
#include <vector>

#include "game/battle/world/CarveQueue.h"
#include "game/battle/world/DigShape.h"
#include "game/battle/world/TerrainGeometry.h"
#include "support/TerrainFixtures.h"

namespace {

using game::DigShape;
using game::TerrainGeometry;
using game::TerrainSettings;
using namespace game::testing_support;

TEST(CarveQueue, QueuedCarvesLeaveTheLayersAsImmediateCarvesDo) {
    TerrainSettings s = ThinnedSixBySix();
    // Two linked layers as a map has them (one building meshes only when read), once with
    // their outline work queued and once carving at once.
    TerrainGeometry queuedMid;
    TerrainGeometry queuedTop;
    TerrainGeometry mid;
    TerrainGeometry top;
    queuedMid.Gen(s);
    mid.Gen(s);
    s.MeshOnDemand = true;
    queuedTop.Gen(s);
    top.Gen(s);
    queuedTop.SetOutlineTwin(&queuedMid);
    top.SetOutlineTwin(&mid);
    game::CarveQueue queue;
    queuedMid.SetCarveQueue(&queue);
    queuedTop.SetCarveQueue(&queue);

    std::mt19937 rng(11);
    std::uniform_real_distribution<float> pos(0.5f, 5.5f);
    std::uniform_real_distribution<float> radius(0.1f, 0.9f);
    std::uniform_int_distribution<int> count(1, 4);
    std::uniform_int_distribution<int> block(0, 35);
    DigShape shape;
    shape.Draws = {};
    game::CarveCache queuedCache;  // one cache cleared per carve, as the map keeps it
    game::CarveCache cache;
    for (int round = 0; round < 100; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        if (round % 5 == 0) {
            const int index = block(rng);
            for (TerrainGeometry* layer : {&queuedMid, &queuedTop, &mid, &top}) {
                layer->Refill(index);
            }
        }
        const int carves = count(rng);
        bool queued = false;
        // A digger's path: each carve starts where the last one ended, over the same blocks.
        glm::vec2 from{pos(rng), pos(rng)};
        shape.DigRadius = radius(rng);
        for (int k = 0; k < carves; ++k, from += glm::vec2(0.3f, 0.1f)) {
            shape.SetMoveFlag(DigShape::Capsule);
            shape.SetPreviousDigPos(from);
            shape.SetCurrentDigPos(from + glm::vec2(0.3f, 0.1f));
            shape.BuildVertices(from, from + glm::vec2(0.3f, 0.1f));
            std::vector<int> queuedCarved;
            std::vector<int> carved;
            queuedCache.Clear();
            queuedTop.ExecuteClip(shape, k, 1, 5.0f, queuedCarved, &queuedCache);
            queuedMid.ExecuteClip(shape, k, 1, 5.0f, queuedCarved, &queuedCache);
            cache.Clear();
            top.ExecuteClip(shape, k, 1, 5.0f, carved, &cache);
            mid.ExecuteClip(shape, k, 1, 5.0f, carved, &cache);
            ASSERT_EQ(queuedCarved, carved);
            for (const int index : carved) {
                ASSERT_EQ(queuedMid.Bookkeeping(index).CurHoleOwnerPId, k);
            }
            queued = queued || !carved.empty();
            ASSERT_EQ(queue.Empty(), !queued);
            if (round % 7 == 3 && k == 0) {
                (void)queuedTop.Block(1, 1);  // a read between carves runs what is pending
                ASSERT_TRUE(queue.Empty());
                queued = false;
            }
        }
        // As the workers beside the physics step do: on one lane, or on two threads.
        if (round % 3 == 1) {
            queue.RunAndRebuildAhead();
        } else if (round % 6 == 2) {
            queue.PrepareLanes();
            std::thread second([&] { queue.RunAndRebuildAhead(1, 2); });
            queue.RunAndRebuildAhead(0, 2);
            second.join();
        } else if (round % 6 == 5) {
            // A lane that starts when the work is all done finds nothing left to do.
            queue.PrepareLanes();
            queue.RunAndRebuildAhead(0, 2);
            queue.RunAndRebuildAhead(1, 2);
        }
        std::vector<int> queuedRebuilt;
        std::vector<int> rebuilt;
        queuedMid.RebuildDirty(queuedRebuilt);
        queuedTop.RebuildDirty(queuedRebuilt);
        mid.RebuildDirty(rebuilt);
        top.RebuildDirty(rebuilt);
        ASSERT_EQ(queuedRebuilt, rebuilt);
        for (int i = 0; i < mid.BlockCount(); ++i) {
            SCOPED_TRACE("block " + std::to_string(i));
            ASSERT_EQ(queuedMid.At(i).Polygons(), mid.At(i).Polygons());
            ASSERT_EQ(queuedTop.At(i).Polygons(), top.At(i).Polygons());
            for (const auto side : {game::BlockSide::XLower, game::BlockSide::XUpper,
                                    game::BlockSide::ZLower, game::BlockSide::ZUpper}) {
                ASSERT_EQ(queuedMid.At(i).Cover(side), mid.At(i).Cover(side));
            }
            ASSERT_EQ(queuedMid.Mesh(i).Vertices, mid.Mesh(i).Vertices);
            ASSERT_EQ(queuedMid.Mesh(i).Triangles, mid.Mesh(i).Triangles);
            ASSERT_EQ(queuedTop.Mesh(i).Triangles, top.Mesh(i).Triangles);
        }
    }
}

TEST(CarveQueue, QueuedCarveSettlesItsBookkeepingAtOnceAndItsOutlineWhenRead) {
    TerrainGeometry terrain;
    Fresh(terrain);
    game::CarveQueue queue;
    terrain.SetCarveQueue(&queue);
    FixedClip clip(Disc({4.5f, 4.5f}, 0.3f));
    std::vector<int> carved;
    terrain.ExecuteClip(clip, 7, 2, 5.0f, carved);
    EXPECT_EQ(carved, std::vector<int>{44});
    EXPECT_EQ(terrain.Bookkeeping(44).CurHoleOwnerPId, 7);
    EXPECT_EQ(terrain.Bookkeeping(44).CurHoleLvId, 2);
    EXPECT_FALSE(queue.Empty());
    EXPECT_NEAR(Area(terrain.Bookkeeping(44).Polygons()), 1.0, 1e-9);  // still pending
    EXPECT_LT(Area(terrain.At(44).Polygons()), 0.9);
    EXPECT_TRUE(queue.Empty());
}

TEST(CarveQueue, QueueAndItsLayersMayGoAwayInEitherOrder) {
    FixedClip clip(Disc({4.5f, 4.5f}, 0.3f));
    std::vector<int> carved;
    TerrainGeometry survivor;
    Fresh(survivor);
    {
        game::CarveQueue queue;
        survivor.SetCarveQueue(&queue);
        survivor.ExecuteClip(clip, 1, 1, 5.0f, carved);
    }
    // The queue applied what it held and let the layer go: it carves at once again.
    EXPECT_LT(Area(survivor.Bookkeeping(44).Polygons()), 0.9);
    survivor.ExecuteClip(FixedClip(Disc({3.5f, 4.5f}, 0.3f)), 1, 1, 5.0f, carved);
    EXPECT_LT(Area(survivor.Bookkeeping(43).Polygons()), 0.9);

    game::CarveQueue queue;
    {
        TerrainGeometry gone;
        Fresh(gone);
        gone.SetCarveQueue(&queue);
        gone.ExecuteClip(clip, 1, 1, 5.0f, carved);
    }
    queue.RunAndRebuildAhead();  // nothing left that points at the layer
    EXPECT_TRUE(queue.Empty());

    // A grid built anew drops the carves pending for the old one.
    TerrainGeometry rebuilt;
    Fresh(rebuilt);
    rebuilt.SetCarveQueue(&queue);
    rebuilt.ExecuteClip(clip, 1, 1, 5.0f, carved);
    Fresh(rebuilt);
    EXPECT_TRUE(queue.Empty());
    EXPECT_NEAR(Area(rebuilt.At(44).Polygons()), 1.0, 1e-9);
}

}  // namespace
