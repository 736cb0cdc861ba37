// Handles: null by default, stale after the sweep even when the slot is reused.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/scene/GameObject.h"

namespace {

// Checks that a handle resolves to its object or component until the sweep removes it and to null
// from then on, even when a new object takes the same slot.
struct Marker : engine::Component {};

TEST(Handle, ValueInitialisedIsNull) {
    engine::Engine eng;
    engine::Handle<Marker> h;
    EXPECT_TRUE(h.IsNull());
    EXPECT_EQ(h.Get(), nullptr);
    EXPECT_EQ(engine::ResolveObject(engine::GameObjectId{}), nullptr);
}

TEST(Handle, StaleAfterSweepAndSlotReuse) {
    engine::Engine eng;
    engine::GameObject* a = engine::GameObject::Create("a");
    Marker* m = a->AddComponent<Marker>();
    engine::Handle<Marker> hm(m);
    engine::Handle<engine::GameObject> ho(a);
    const engine::GameObjectId oldId = a->Id();
    engine::Destroy(a);
    eng.Step();
    engine::GameObject* b = engine::GameObject::Create("b");
    Marker* m2 = b->AddComponent<Marker>();
    // An index alone would lead the old handles to "b"; comparing the whole id, generation
    // included, keeps them null.
    EXPECT_EQ(b->Id().Index, oldId.Index);  // slot reused...
    EXPECT_NE(b->Id(), oldId);              // ...with a new generation
    EXPECT_EQ(ho.Get(), nullptr);
    EXPECT_EQ(hm.Get(), nullptr);
    EXPECT_EQ(engine::Handle<Marker>(m2).Get(), m2);
}

TEST(Handle, DestroyingOneComponentKeepsTheObject) {
    engine::Engine eng;
    engine::GameObject* a = engine::GameObject::Create("a");
    Marker* m = a->AddComponent<Marker>();
    engine::Handle<Marker> hm(m);
    // Destroying a component leaves its owner alone: after the sweep the object still resolves and
    // merely has no Marker.
    engine::Destroy(m);
    eng.Step();
    EXPECT_EQ(hm.Get(), nullptr);
    EXPECT_EQ(a->GetComponent<Marker>(), nullptr);
    EXPECT_EQ(engine::Handle<engine::GameObject>(a).Get(), a);
}

}  // namespace
