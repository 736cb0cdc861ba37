// Transform: world pose through parents, re-parenting with and without keeping the pose.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Engine.h"
#include "engine/scene/GameObject.h"

namespace {

// Checks how local and world poses convert through parents, how children are ordered, and how
// component searches walk the tree. World values follow from the parent's position, rotation and
// scale, and setting a world position works backwards to a local one. Rotation brings rounding
// error, so vectors are compared to within 1e-4 on each axis.
void ExpectNear(const glm::vec3& a, const glm::vec3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST(Transform, WorldPoseComposesParents) {
    engine::Engine eng;
    auto* parent = engine::GameObject::Create("p");
    auto* child = engine::GameObject::Create("c", parent);
    engine::Transform& p = parent->GetTransform();
    engine::Transform& c = child->GetTransform();
    p.SetPosition({10, 0, 0});
    p.SetEulerAngles({0, 90, 0});  // +z turns to +x
    p.SetLocalScale(glm::vec3(2.0f));
    // Scaled by 2 to (0, 0, 2), turned to (2, 0, 0), then moved by 10 along x to 12.
    c.SetLocalPosition({0, 0, 1});
    ExpectNear(c.Position(), {12, 0, 0});
    ExpectNear(c.LossyScale(), glm::vec3(2.0f));
    // The inverse path: the offset (0, 0, 4) turns back to (-4, 0, 0) and halves to (-2, 0, 0).
    c.SetPosition({10, 0, 4});
    ExpectNear(c.LocalPosition(), {-2, 0, 0});
    ExpectNear(c.Forward(), {1, 0, 0});
}

TEST(Transform, SetParentKeepsWorldPoseOrLocalValues) {
    engine::Engine eng;
    auto* a = engine::GameObject::Create("a");
    auto* b = engine::GameObject::Create("b");
    a->GetTransform().SetPosition({5, 1, 5});
    b->GetTransform().SetPosition({1, 1, 1});
    // By default the world pose is kept, so the local position becomes (-4, 0, -4).
    ASSERT_TRUE(b->GetTransform().SetParent(&a->GetTransform()));
    ExpectNear(b->GetTransform().Position(), {1, 1, 1});
    ASSERT_TRUE(b->GetTransform().SetParent(nullptr));
    b->GetTransform().SetLocalPosition({1, 0, 0});
    // With false the local (1, 0, 0) is kept and the world position moves to (5, 1, 5) + (1, 0,
    // 0).
    ASSERT_TRUE(b->GetTransform().SetParent(&a->GetTransform(), false));
    ExpectNear(b->GetTransform().Position(), {6, 1, 5});
    EXPECT_FALSE(a->GetTransform().SetParent(&b->GetTransform()));  // cycle refused
    EXPECT_EQ(a->GetTransform().Find("b"), &b->GetTransform());
}

TEST(Transform, LastSiblingMovesToTheEndKeepingTheOthersInOrder) {
    engine::Engine eng;
    auto* parent = engine::GameObject::Create("parent");
    auto* a = engine::GameObject::Create("a", parent);
    auto* b = engine::GameObject::Create("b", parent);
    auto* c = engine::GameObject::Create("c", parent);
    a->GetTransform().SetAsLastSibling();
    const auto& kids = parent->GetTransform().Children();
    ASSERT_EQ(kids.size(), 3u);
    EXPECT_EQ(kids[0], &b->GetTransform());
    EXPECT_EQ(kids[1], &c->GetTransform());
    EXPECT_EQ(kids[2], &a->GetTransform());
    parent->GetTransform().SetAsLastSibling();  // a root: nothing to do
}

TEST(Transform, SiblingOrderMovesAChildWithoutChangingItsParent) {
    engine::Engine eng;
    auto* root = engine::GameObject::Create("root");
    auto* a = engine::GameObject::Create("a", root);
    auto* b = engine::GameObject::Create("b", root);
    auto* c = engine::GameObject::Create("c", root);
    // Joins the one-letter names in child order, so one string shows the whole order.
    const auto order = [&] {
        std::string names;
        for (engine::Transform* t : root->GetTransform().Children()) {
            names += t->GetGameObject().Name();
        }
        return names;
    };
    a->GetTransform().SetAsLastSibling();
    EXPECT_EQ(order(), "bca");
    EXPECT_EQ(a->GetTransform().SiblingIndex(), 2u);
    c->GetTransform().SetAsFirstSibling();
    EXPECT_EQ(order(), "cba");
    // An index past the end is clamped to the last place: cba becomes cab.
    b->GetTransform().SetSiblingIndex(99);
    EXPECT_EQ(order(), "cab");
    root->GetTransform().SetAsLastSibling();  // a root has no siblings: nothing happens
    EXPECT_EQ(root->GetTransform().SiblingIndex(), 0u);
}

struct Tagged : engine::Component {};

TEST(Transform, ComponentLookupsWalkTheTree) {
    engine::Engine eng;
    auto* root = engine::GameObject::Create("root");
    auto* mid = engine::GameObject::Create("mid", root);
    auto* leaf = engine::GameObject::Create("leaf", mid);
    Tagged* t = leaf->AddComponent<Tagged>();
    EXPECT_EQ(root->GetComponentInChildren<Tagged>(), t);
    // The search starts at the object itself, which is where t sits.
    EXPECT_EQ(leaf->GetComponentInParent<Tagged>(), t);
    // Leaf is now inactive through its parent, so a search passes it over unless true asks for
    // inactive ones.
    mid->SetActive(false);
    EXPECT_EQ(root->GetComponentInChildren<Tagged>(), nullptr);
    EXPECT_EQ(root->GetComponentInChildren<Tagged>(true), t);
    leaf->AddComponent<Tagged>();
    EXPECT_EQ(leaf->GetComponents<Tagged>().size(), 2u);
}

}  // namespace
