// Object pools: GOPool naming and order, and ObjectPool counts, callbacks and double release.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Template.h"
#include "game/core/GOPool.h"
#include "game/core/ObjectPool.h"

namespace {

using game::GOPool;

// Exercises two kinds of pool: one hands out scene objects built from a template and parks idle
// ones under a holder object, the other recycles plain elements. The GOPool tests use a fixture
// that creates the shared pool before a test and destroys it afterwards. The ObjectPool tests
// build a pool on the stack, while the list, set and dictionary pools are reached through static
// calls. Reuse order differs: GOPool returns the oldest idle copy first, ObjectPool the last one
// released.
engine::Template PopupTemplate() {
    engine::Template t;
    t.Name = "ExpPopup";
    t.Build = [](const engine::Template& self) { return engine::GameObject::Create(self.Name); };
    return t;
}

class GOPoolTest : public ::testing::Test {
protected:
    void SetUp() override { GOPool::Init(); }
    // DestroyRemovesIdleCopiesOnly has already destroyed the pool by this point, so Instance() can
    // be null.
    void TearDown() override {
        if (GOPool::Instance() != nullptr) {
            GOPool::Instance()->Destroy();
        }
    }
    // As a member it exists before SetUp runs and outlives TearDown, so the pool is created and
    // destroyed while an engine is alive.
    engine::Engine eng;
    engine::Template popup = PopupTemplate();
};

TEST_F(GOPoolTest, FreshCopiesAreSuffixedZeroAndRecycledComeBackInOrder) {
    GOPool* pool = GOPool::Instance();
    ASSERT_NE(pool, nullptr);
    std::vector<engine::GameObject*> got;
    for (int i = 0; i < 3; ++i) {
        got.push_back(pool->GetInstance(popup));
        EXPECT_EQ(got.back()->Name(), "ExpPopup_0");
    }
    EXPECT_NE(got[0], got[1]);
    for (auto* go : got) {
        // A nonzero position makes the later check for zero prove that recycling resets the
        // transform.
        go->GetTransform().SetLocalPosition({1, 2, 3});
        pool->RecycleInstance(popup, go);
    }
    EXPECT_EQ(got[0]->Name(), "ExpPopup_0");
    // Recycling renames the copy: this one was ExpPopup_0 when handed out and becomes ExpPopup_1
    // because it was the second to come back.
    EXPECT_EQ(got[1]->Name(), "ExpPopup_1");
    EXPECT_EQ(got[2]->Name(), "ExpPopup_2");
    EXPECT_FALSE(got[2]->ActiveSelf());
    EXPECT_EQ(got[2]->GetTransform().LocalPosition(), glm::vec3(0.0f));
    // Idle copies hang two levels deep: the copy sits under a holder named after its template, and
    // the holder under the object named GOPool.
    engine::GameObject& holder = got[0]->GetTransform().Parent()->GetGameObject();
    EXPECT_EQ(holder.Name(), "ExpPopup");
    EXPECT_EQ(holder.GetTransform().Parent()->GetGameObject().Name(), "GOPool");
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pool->GetInstance(popup), got[i]);  // oldest first
    }
}

TEST_F(GOPoolTest, SecondInitLogsAndKeepsThePool) {
    engine::LogCapture capture;
    GOPool* first = GOPool::Instance();
    GOPool::Init();
    EXPECT_EQ(GOPool::Instance(), first);
    EXPECT_EQ(capture.Count("已有Instance，不可再次Init。若确需Init，请先调用Destroy！"), 1);
}

TEST_F(GOPoolTest, DestroyRemovesIdleCopiesOnly) {
    GOPool* pool = GOPool::Instance();
    engine::GameObject* inUse = pool->GetInstance(popup);
    // Detached from its parent so that it does not hang below anything the pool destroys.
    inUse->GetTransform().SetParent(nullptr);
    engine::GameObject* idle = pool->GetInstance(popup);
    pool->RecycleInstance(popup, idle);
    // A handle reads as null once its object is destroyed, so the result can be checked without
    // touching a dangling raw pointer.
    engine::Handle<engine::GameObject> idleH(idle), inUseH(inUse);
    pool->Destroy();
    EXPECT_EQ(GOPool::Instance(), nullptr);
    eng.Step();
    EXPECT_EQ(idleH.Get(), nullptr);
    EXPECT_EQ(inUseH.Get(), inUse);
}

// An object the pool never made is accepted, and recycling it is enough to set up the holder of a
// template not seen before.
TEST_F(GOPoolTest, RecycleIntoUnseenTemplateAndTwiceIsRefused) {
    GOPool* pool = GOPool::Instance();
    engine::GameObject* stray = engine::GameObject::Create("stray");
    pool->RecycleInstance(popup, stray);
    EXPECT_EQ(stray->GetTransform().Parent()->GetGameObject().Name(), "ExpPopup");
    engine::LogCapture capture;
    pool->RecycleInstance(popup, stray);
    EXPECT_TRUE(capture.Contains("already idle"));
    EXPECT_EQ(pool->GetInstance(popup), stray);
    EXPECT_NE(pool->GetInstance(popup), stray);  // not handed out twice
}

// The idle check covers the whole pool, not just the queue of the template passed in. Otherwise
// the same object could sit in two queues and reach two users.
TEST_F(GOPoolTest, AnObjectIdleUnderOneTemplateIsRefusedByAnother) {
    GOPool* pool = GOPool::Instance();
    engine::Template banner = PopupTemplate();
    banner.Name = "Banner";
    engine::GameObject* go = pool->GetInstance(popup);
    pool->RecycleInstance(popup, go);
    engine::LogCapture capture;
    pool->RecycleInstance(banner, go);
    EXPECT_TRUE(capture.Contains("'ExpPopup_0' is already idle in the pool of 'ExpPopup'"));
    EXPECT_EQ(go->GetTransform().Parent()->GetGameObject().Name(), "ExpPopup");
    EXPECT_EQ(pool->GetInstance(popup), go);
    EXPECT_NE(pool->GetInstance(banner), go) << "one object handed out by two templates";
}

struct Item {
    int Value = 0;
};

TEST(ObjectPool, CountsAndLastReleasedFirst) {
    game::ObjectPool<Item> pool;
    Item* a = pool.Get();
    EXPECT_EQ(pool.countAll(), 1);
    EXPECT_EQ(pool.countActive(), 1);
    EXPECT_EQ(pool.countInactive(), 0);
    pool.Release(a);
    EXPECT_EQ(pool.countAll(), 1);
    EXPECT_EQ(pool.countActive(), 0);
    EXPECT_EQ(pool.countInactive(), 1);
    // The pool keeps a released element alive, so this write is still visible after the next
    // Get().
    a->Value = 7;
    Item* again = pool.Get();
    EXPECT_EQ(again, a);
    EXPECT_EQ(again->Value, 7);  // not reset
    Item* b = pool.Get();
    pool.Release(again);
    // b goes back after again, so it is on top and must be the next one out.
    pool.Release(b);
    EXPECT_EQ(pool.Get(), b);
}

TEST(ObjectPool, DoubleReleaseIsRefusedWithCheckOn) {
    game::ObjectPool<Item> pool;
    Item* a = pool.Get();
    pool.Release(a);
    engine::LogCapture capture;
    pool.Release(a);
    EXPECT_TRUE(capture.Contains("released twice"));
    EXPECT_EQ(pool.countInactive(), 1);
    // One call takes the idle element and the other has to make a new one, whichever argument is
    // evaluated first.
    EXPECT_NE(pool.Get(), pool.Get());  // two gets never share one element
    Item foreign;
    pool.Release(&foreign);
    EXPECT_TRUE(capture.Contains("not made by this pool"));
}

TEST(ObjectPool, CallbacksAndPooledObjectReturnTheElement) {
    int gets = 0;
    // The first callback runs on Get and the second on release.
    game::ObjectPool<Item> pool([&](Item&) { ++gets; }, [](Item& i) { i.Value = -1; });
    Item* held = nullptr;
    {
        // The returned scope object holds the loan: held receives the element, and leaving the
        // block releases it.
        auto scope = pool.Get(held);
        held->Value = 3;
        EXPECT_EQ(pool.countActive(), 1);
    }
    // The release callback replaced the 3 with -1.
    EXPECT_EQ(held->Value, -1);
    EXPECT_EQ(pool.countInactive(), 1);
    EXPECT_EQ(gets, 1);
}

TEST(ObjectPool, ListPoolEmptiesOnReleaseAndReturnsSameList) {
    std::vector<int>* list = game::ListPool<int>::Get();
    list->assign({1, 2, 3});
    game::ListPool<int>::Release(list);
    std::vector<int>* next = game::ListPool<int>::Get();
    // Getting the same pointer back shows that release emptied the list in place instead of
    // replacing it.
    EXPECT_EQ(next, list);
    EXPECT_TRUE(next->empty());
    game::ListPool<int>::Release(next);
    auto* set = game::HashSetPool<int>::Get();
    set->insert(4);
    game::HashSetPool<int>::Release(set);
    EXPECT_TRUE(game::HashSetPool<int>::Get()->empty());
    auto* map = game::DictionaryPool<int, std::string>::Get();
    (*map)[1] = "x";
    game::DictionaryPool<int, std::string>::Release(map);
    using StringMapPool = game::DictionaryPool<int, std::string>;
    EXPECT_TRUE(StringMapPool::Get()->empty());
}

}  // namespace
