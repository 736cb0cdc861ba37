// Trees on a small headless map: sinking credits the hole's owner once, toppling over intact
// ground credits nobody, tilt counts alike both ways, removal is delayed and safe.
#include "game/battle/world/DTreeUnit.h"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "FakeBattleMap.h"
#include "engine/time/Time.h"

namespace {

using game::DTreeUnit;
using game::testing::FakeBattleMap;

// Plants single trees on a small fake map and steps it frame by frame to see when a tree counts as
// fallen and what follows. Tree() assembles the body, the box and the unit; a test then carves the
// ground, tilts the tree or calls Dead(). Results are read from the kills and sounds recorded in
// map.World, from handlerCalls and by resolving the saved object id.
struct Trees : ::testing::Test {
    Trees() : map(4, 4) {}

    DTreeUnit* Tree(glm::vec3 pos, bool freeRotation = false) {
        engine::GameObject* o = engine::GameObject::Create("Tree", map.Root);
        o->GetTransform().SetPosition(pos);
        auto* rb = o->AddComponent<engine::Rigidbody>();
        rb->SetMass(5);
        // With rotation frozen contacts cannot tip the tree over, so in the sinking tests only the
        // drop into the hole can fell it.
        if (!freeRotation) {
            rb->SetConstraints(engine::FreezeRotation);
        }
        auto* box = o->AddComponent<engine::BoxCollider>();
        box->SetSize({0.3f, 2.0f, 0.3f});
        // Half the height of 2.0 puts the underside of the box at the object's origin, so a tree
        // placed at y = 0 stands on the ground.
        box->SetCenter({0, 1.0f, 0});
        auto* t = o->AddComponent<DTreeUnit>();
        t->DeadHandler = [this](DTreeUnit&) { ++handlerCalls; };
        return t;
    }

    FakeBattleMap map;
    int handlerCalls = 0;
};

TEST_F(Trees, SinkingTreeCreditsTheHoleOwnerOnceAndIsRemovedLater) {
    DTreeUnit* tree = Tree({1.5f, 0, 1.5f});
    // The id outlives the object, whereas the pointer must not be used once the tree is removed.
    const engine::GameObjectId id = tree->GetGameObject().Id();
    map.Frames(20);
    ASSERT_FALSE(tree->IsFallDown);
    // The tree at (1.5, 1.5) stands in the middle of block (1, 1); 3 is the owner expected among
    // the kills.
    map.Carve(1, 1, 3);
    int frames = 0;
    while (!tree->IsFallDown && frames < 60) {
        map.Frames(1);
        ++frames;
    }
    ASSERT_TRUE(tree->IsFallDown);
    EXPECT_EQ(map.World->TreeKills, std::vector<int>{3});
    EXPECT_EQ(map.World->Sounds, std::vector<std::string>{"Tree:shudaoxia"});
    EXPECT_TRUE(tree->GetGameObject().GetComponent<engine::Collider>()->IsTrigger());
    // Five frames are 0.1 s, still inside the 0.25 s delay, so the tree exists for the second
    // Dead().
    map.Frames(5);
    tree->Dead();  // a second death does nothing
    EXPECT_EQ(map.World->TreeKills.size(), 1u);
    EXPECT_NE(engine::ResolveObject(id), nullptr) << "removal waits its delay";
    map.Frames(20);  // 0.4 s > 0.25 s
    EXPECT_EQ(engine::ResolveObject(id), nullptr);
    EXPECT_EQ(handlerCalls, 1);
}

TEST_F(Trees, ToppledTreeOverIntactGroundCreditsNobody) {
    DTreeUnit* tree = Tree({2.5f, 0, 2.5f}, true);
    map.Frames(5);
    tree->GetTransform().SetRotation(glm::angleAxis(glm::radians(50.0f), glm::vec3(0, 0, 1)));
    map.Frames(1);
    EXPECT_TRUE(tree->IsFallDown);
    EXPECT_TRUE(map.World->TreeKills.empty());
    EXPECT_EQ(map.World->Sounds.size(), 1u);
}

TEST_F(Trees, TiltCountsFromVerticalInEitherDirection) {
    struct Case {
        float Degrees;
        glm::vec3 Axis;
        bool Falls;
    };
    const Case cases[] = {
        {-1.0f, {1, 0, 0}, false},  // a degree backwards is not 359 degrees of tilt
        {-1.0f, {0, 0, 1}, false}, {44.0f, {1, 0, 0}, false}, {-46.0f, {1, 0, 0}, true},
        {46.0f, {0, 0, 1}, true},  {-50.0f, {0, 0, 1}, true}, {170.0f, {0, 1, 0}, false},
    };
    for (const Case& c : cases) {
        DTreeUnit* tree = Tree({0.5f, 0.3f, 0.5f});
        tree->GetTransform().SetRotation(glm::angleAxis(glm::radians(c.Degrees), c.Axis));
        // Called directly, so no physics step can change the angle between setting and judging it.
        tree->FixedUpdate();
        EXPECT_EQ(tree->IsFallDown, c.Falls)
            << c.Degrees << " about " << c.Axis.x << c.Axis.y << c.Axis.z;
        engine::Destroy(&tree->GetGameObject());
        map.Frames(1);
    }
}

TEST_F(Trees, OwnerResetByARefillBeforeTheSinkCreditsNobody) {
    Tree({1.5f, 0, 2.5f});
    map.Frames(5);
    map.Carve(1, 2, 2);
    // The owner is overwritten before a frame runs, so the dying tree finds -1: it still sounds
    // and is removed, but nobody is credited.
    map.Block(1, 2)->GetComponent<game::testing::FakeBlock>()->Owner = -1;  // refilled owner
    map.Frames(40);  // sinks, dies and is removed
    EXPECT_EQ(handlerCalls, 1);
    EXPECT_EQ(map.World->Sounds.size(), 1u);
    EXPECT_TRUE(map.World->TreeKills.empty());
}

TEST_F(Trees, RemovalAfterTheMapIsGoneTouchesNothing) {
    DTreeUnit* tree = Tree({0.5f, 0, 0.5f});
    map.Frames(2);
    tree->Dead();
    engine::Destroy(map.Root);  // the tree goes with its map before the delay is over
    map.Frames(30);
    // Dead() has already run, so a count of 0 also shows that the handler belongs to the delayed
    // removal.
    EXPECT_EQ(handlerCalls, 0);
}

TEST_F(Trees, RemovalDelayRunsOnUnscaledTime) {
    DTreeUnit* tree = Tree({0.5f, 0, 0.5f});
    const engine::GameObjectId id = tree->GetGameObject().Id();
    map.Frames(2);
    // At scale 0 a scaled delay would never end, while 20 unscaled frames give 0.4 s.
    engine::Time::SetTimeScale(0.0f);
    tree->Dead();
    map.Frames(20);
    engine::Time::SetTimeScale(1.0f);
    EXPECT_EQ(engine::ResolveObject(id), nullptr);
}

}  // namespace
