// Physics components in the engine loop: bodies follow their components, transforms follow
// bodies, callbacks arrive once per pair in object order, destroyed objects leave the world.
#include "engine/physics/PhysicsSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"

namespace {

using namespace engine;

// One callback as its receiver saw it. The name is copied, so a record stays readable after the
// object that heard it is destroyed.
struct Hit {
    std::string Who;
    std::string Kind;
    GameObjectId Other;
    glm::vec3 Normal;
};

// AddComponent builds a Listener without arguments, so this pointer is how it reaches the running
// fixture's list. While it is null, Note drops what it hears.
std::vector<Hit>* g_hits = nullptr;

// Records enters and exits only. It leaves OnCollisionStay alone on purpose of the stay test,
// which needs objects where no component takes stays.
struct Listener : Component {
    void Note(const char* kind, const CollisionInfo& info) {
        if (g_hits != nullptr) {
            g_hits->push_back({GetGameObject().Name(), kind, info.Other, info.Normal});
        }
    }
    void OnCollisionEnter(const CollisionInfo& i) override { Note("CollisionEnter", i); }
    void OnCollisionExit(const CollisionInfo& i) override { Note("CollisionExit", i); }
    void OnTriggerEnter(const CollisionInfo& i) override { Note("TriggerEnter", i); }
    void OnTriggerExit(const CollisionInfo& i) override { Note("TriggerExit", i); }
};

// Gives each test its own engine, physics and hit list. One RunFrames(n) advances n fixed steps of
// 0.02 s, so 100 frames are two simulated seconds and the counts in the tests can be read as step
// counts.
class PhysicsScene : public ::testing::Test {
protected:
    PhysicsScene() {
        EngineOptions o;
        o.FrameSeconds = 0.02;  // one fixed tick per frame
        engine_ = std::make_unique<Engine>(std::move(o));
        // The physics must exist before the first collider is added, because a collider is
        // expected to have its body as soon as AddComponent returns.
        physics_ = std::make_unique<PhysicsSystem>(*engine_);
        g_hits = &hits_;
    }
    ~PhysicsScene() override {
        g_hits = nullptr;
        // Left to themselves the members would go in reverse order of declaration, physics_ before
        // engine_, so both resets are spelled out here.
        engine_.reset();  // objects go first, while the physics still exists
        physics_.reset();
    }

    // The box is 1 high and centred at y = -0.5, which puts its top face at y = 0; resting heights
    // in the tests are measured from there. It has no Rigidbody and so stays static.
    GameObject* Ground(const char* name = "Ground") {
        GameObject* g = GameObject::Create(name);
        g->GetTransform().SetPosition({0, -0.5f, 0});
        g->AddComponent<BoxCollider>()->SetSize({20, 1, 20});
        g->AddComponent<Listener>();
        return g;
    }
    // With the default box size a crate on the ground rests with its centre at y = 0.5. The
    // Rigidbody goes on before the collider here; the opposite order has its own test.
    GameObject* Crate(const char* name, glm::vec3 pos) {
        GameObject* c = GameObject::Create(name);
        c->GetTransform().SetPosition(pos);
        c->AddComponent<Rigidbody>();
        c->AddComponent<BoxCollider>();
        c->AddComponent<Listener>();
        return c;
    }
    int Count(const std::string& who, const std::string& kind) const {
        int n = 0;
        for (const Hit& h : hits_) {
            // The && binds tighter than +=, so each hit adds 1 when both strings match and 0
            // otherwise.
            n += h.Who == who && h.Kind == kind;
        }
        return n;
    }

    std::unique_ptr<Engine> engine_;
    std::unique_ptr<PhysicsSystem> physics_;
    std::vector<Hit> hits_;
};

TEST_F(PhysicsScene, FallingBodyMovesItsTransformAndBothSidesHearTheContactOnce) {
    // The ground is created first and so gets the smaller id, which the order of the first two
    // hits below depends on.
    GameObject* ground = Ground();
    GameObject* crate = Crate("Crate", {0, 2, 0});
    engine_->RunFrames(100);
    EXPECT_NEAR(crate->GetTransform().Position().y, 0.5f, 0.02f);
    EXPECT_EQ(Count("Ground", "CollisionEnter"), 1);
    EXPECT_EQ(Count("Crate", "CollisionEnter"), 1);
    // The smaller object id hears first; each normal points toward its receiver.
    ASSERT_GE(hits_.size(), 2u);
    EXPECT_EQ(hits_[0].Who, "Ground");
    EXPECT_EQ(hits_[0].Other, crate->Id());
    // The ground receives a normal pointing down, away from the crate; the crate receives the same
    // contact turned around, pointing up.
    EXPECT_LT(hits_[0].Normal.y, -0.9f);
    EXPECT_EQ(hits_[1].Who, "Crate");
    EXPECT_EQ(hits_[1].Other, ground->Id());
    EXPECT_GT(hits_[1].Normal.y, 0.9f);
}

// Overriding OnCollisionStay is what makes its object want stays; the counter then shows how many
// were delivered.
struct StayCounter : Component {
    int Stays = 0;
    void OnCollisionStay(const CollisionInfo&) override { ++Stays; }
};

TEST_F(PhysicsScene, StayCallbacksReachOnlyComponentsThatTakeThem) {
    GameObject* ground = Ground();
    // Starts exactly at resting height, so contact begins at once and five frames are enough for a
    // stay to be offered and skipped.
    GameObject* crate = Crate("Crate", {0, 0.5f, 0});
    engine_->RunFrames(5);
    // Neither object takes stays yet: after the first skipped delivery nobody is asked again.
    EXPECT_FALSE(ground->WantsCollision(CollisionKind::CollisionStay));
    // What is learned about stays must not spill over to other kinds: Listener still takes enters.
    EXPECT_TRUE(ground->WantsCollision(CollisionKind::CollisionEnter));
    auto* counter = crate->AddComponent<StayCounter>();
    // Adding a component has to reopen the question immediately, before another frame runs, or the
    // new counter would miss its first stays.
    EXPECT_TRUE(crate->WantsCollision(CollisionKind::CollisionStay));
    engine_->RunFrames(10);
    EXPECT_EQ(counter->Stays, 10) << "one stay per step while resting";
}

TEST_F(PhysicsScene, MovingATransformByHandTeleportsItsBody) {
    Ground();
    GameObject* crate = Crate("Crate", {0, 0.5f, 0});
    engine_->RunFrames(10);
    crate->GetTransform().SetPosition({5, 3, 5});
    // A single step carries the new position into the body, ends the old contact and lets the
    // crate fall only slightly, hence y is still above 2.9.
    engine_->RunFrames(1);
    EXPECT_NEAR(crate->GetTransform().Position().x, 5.0f, 1e-4f);
    EXPECT_GT(crate->GetTransform().Position().y, 2.9f);
    EXPECT_EQ(Count("Crate", "CollisionExit"), 1);
}

TEST_F(PhysicsScene, ObjectsHoldTheirBodiesPoseUpToAndThroughSleep) {
    Ground();
    GameObject* crate = Crate("Crate", {0, 0.6f, 0});
    crate->GetComponent<Rigidbody>()->SetVelocity({1.5f, 0, 0.5f});
    // Positions must match exactly. Rotations are compared by the absolute dot product, since q
    // and -q are the same rotation and equal unit quaternions give 1 or -1.
    const auto expectFollows = [&](const char* when) {
        const BodyId body = crate->GetComponent<BoxCollider>()->Body();
        EXPECT_EQ(crate->GetTransform().Position(), physics_->World().Position(body)) << when;
        // The transform keeps its rotation in its own form: equal up to float rounding.
        EXPECT_GT(
            std::abs(glm::dot(crate->GetTransform().Rotation(), physics_->World().Rotation(body))),
            1 - 1e-6f)
            << when;
    };
    // It slides, settles and falls asleep; the object keeps up every step, the one it falls
    // asleep in included.
    const BodyId body = crate->GetComponent<BoxCollider>()->Body();
    int steps = 0;
    // The cap of 500 steps, ten simulated seconds, turns a body that never sleeps into a failed
    // assertion rather than an endless loop.
    while (physics_->World().IsAwake(body) && steps < 500) {
        engine_->RunFrames(1);
        ++steps;
        expectFollows("while settling");
    }
    ASSERT_FALSE(physics_->World().IsAwake(body)) << "it should come to rest";
    EXPECT_GT(crate->GetTransform().Position().x, 0.1f) << "it slid before resting";
    engine_->RunFrames(20);
    expectFollows("asleep");
    // Woken by a push, it follows again.
    crate->GetComponent<Rigidbody>()->SetVelocity({0, 0, 2});
    engine_->RunFrames(5);
    expectFollows("pushed");
    // Five steps at 2 units/s cover at most 0.2, so passing 0.3 also counts the drift in z from
    // the first slide.
    EXPECT_GT(crate->GetTransform().Position().z, 0.3f);
}

TEST_F(PhysicsScene, RigidbodyAddedAfterItsColliderStillMakesItFall) {
    GameObject* o = GameObject::Create("Late");
    o->GetTransform().SetPosition({0, 5, 0});
    auto* col = o->AddComponent<SphereCollider>();
    engine_->RunFrames(5);
    EXPECT_FLOAT_EQ(o->GetTransform().Position().y, 5.0f) << "static without a Rigidbody";
    auto* rb = o->AddComponent<Rigidbody>();
    // Both links are expected right after AddComponent, with no frame in between.
    EXPECT_EQ(rb->AttachedCollider(), col);
    EXPECT_EQ(col->AttachedRigidbody(), rb);
    engine_->RunFrames(10);
    EXPECT_LT(o->GetTransform().Position().y, 4.9f);
}

TEST_F(PhysicsScene, RemovingTheRigidbodyLeavesAStaticCollider) {
    GameObject* o = Crate("Crate", {0, 5, 0});
    auto* col = o->GetComponent<BoxCollider>();
    engine_->RunFrames(5);
    Destroy(o->GetComponent<Rigidbody>());
    // The component is looked up again only after a frame has run, which gives the Destroy time to
    // take effect.
    engine_->RunFrames(1);
    ASSERT_EQ(o->GetComponent<Rigidbody>(), nullptr);
    EXPECT_TRUE(col->HasBody());
    EXPECT_EQ(col->AttachedRigidbody(), nullptr);
    // Read after the removal, because the crate was already falling during the first five frames.
    // An unchanged height afterwards shows that its speed no longer moves it.
    const float y = o->GetTransform().Position().y;
    engine_->RunFrames(20);
    EXPECT_FLOAT_EQ(o->GetTransform().Position().y, y);
}

TEST_F(PhysicsScene, KinematicPauseFreezesAndReleaseFallsAgain) {
    GameObject* o = Crate("Crate", {0, 10, 0});
    auto* rb = o->GetComponent<Rigidbody>();
    engine_->RunFrames(5);
    rb->SetUseGravity(false);
    rb->SetIsKinematic(true);
    // The crate is in mid-fall when it turns kinematic, so the exact comparison below also shows
    // that its earlier speed does not carry it on.
    const float y = o->GetTransform().Position().y;
    engine_->RunFrames(20);
    EXPECT_FLOAT_EQ(o->GetTransform().Position().y, y);
    rb->SetUseGravity(true);
    rb->SetIsKinematic(false);
    engine_->RunFrames(20);
    EXPECT_LT(o->GetTransform().Position().y, y - 0.5f);
}

TEST_F(PhysicsScene, ScaledObjectScalesItsCollider) {
    Ground();
    GameObject* ball = GameObject::Create("Ball");
    ball->GetTransform().SetPosition({0, 3, 0});
    // With rotation frozen the ball cannot roll away while it settles.
    ball->AddComponent<Rigidbody>()->SetConstraints(FreezeRotation);
    ball->AddComponent<SphereCollider>()->SetRadius(0.5f);
    engine_->RunFrames(80);
    EXPECT_NEAR(ball->GetTransform().Position().y, 0.5f, 0.03f);
    // The radius grows from 0.5 to 1, so the ball suddenly reaches 0.5 below the ground's surface
    // and has to be pushed up until its centre rests at y = 1.
    ball->GetTransform().SetLocalScale(glm::vec3(2.0f));
    engine_->RunFrames(80);
    EXPECT_NEAR(ball->GetTransform().Position().y, 1.0f, 0.03f);
}

TEST_F(PhysicsScene, TriggerCallbacksCarryNoContactAndDestroyedObjectsLeaveTheWorld) {
    // The zone stays at the origin, so with height 1 it spans y from -0.5 to 0.5 and the crate
    // drops into it from above.
    GameObject* zone = GameObject::Create("Zone");
    auto* box = zone->AddComponent<BoxCollider>();
    box->SetSize({4, 1, 4});
    box->SetIsTrigger(true);
    zone->AddComponent<Listener>();
    GameObject* crate = Crate("Crate", {0, 2, 0});
    engine_->RunFrames(30);
    EXPECT_EQ(Count("Zone", "TriggerEnter"), 1);
    EXPECT_EQ(Count("Crate", "TriggerEnter"), 1);
    EXPECT_EQ(hits_.front().Normal, glm::vec3(0.0f));
    EXPECT_LT(crate->GetComponent<Rigidbody>()->Velocity().y, -2.5f) << "triggers hold nothing";

    // Taken while both bodies exist; comparing with it avoids relying on an absolute count.
    const size_t before = physics_->World().BodyCount();
    Destroy(crate);
    engine_->RunFrames(2);
    EXPECT_EQ(physics_->World().BodyCount(), before - 1);
    EXPECT_EQ(Count("Zone", "TriggerExit"), 0) << "a destroyed object's pairs end silently";
}

TEST_F(PhysicsScene, DisabledColliderHasNoBodyUntilEnabledAgain) {
    GameObject* o = GameObject::Create("Wall");
    auto* c = o->AddComponent<BoxCollider>();
    // No frame runs anywhere in this test: bodies come and go within the calls themselves, and
    // queries must see each change at once.
    EXPECT_TRUE(c->HasBody());
    c->SetEnabled(false);
    EXPECT_FALSE(c->HasBody());
    EXPECT_TRUE(physics_->OverlapSphere({0, 0, 0}, 0.1f).empty());
    c->SetEnabled(true);
    ASSERT_TRUE(c->HasBody());
    auto found = physics_->OverlapSphere({0, 0, 0}, 0.1f);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], c);
    auto hit = physics_->Raycast({0, 5, 0}, {0, -1, 0}, 10);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->Hit, c);
    // The default box at the origin has its top face at y = 0.5, where a ray going down from y = 5
    // meets it first.
    EXPECT_NEAR(hit->Point.y, 0.5f, 1e-3f);
}

TEST_F(PhysicsScene, MeshColliderKeepsItsTrianglesAcrossDisableAndDropsBodiesWhenEmptied) {
    GameObject* block = GameObject::Create("DBlock");
    auto* mesh = block->AddComponent<MeshCollider>();
    const std::vector<glm::vec3> v = {{-2, 0, -2}, {-2, 0, 2}, {2, 0, 2}, {2, 0, -2}};
    // Both triangles are wound so that their normals point up: for 0, 1, 2 the edges (0, 0, 4) and
    // (4, 0, 4) have the cross product (0, 16, 0).
    const std::vector<uint32_t> quad = {0, 1, 2, 0, 2, 3};
    ASSERT_TRUE(mesh->SetMesh(v, quad));
    // Index 9 is out of range for four vertices, so the call is refused and the earlier two
    // triangles must survive, as the count below confirms.
    EXPECT_FALSE(mesh->SetMesh(v, std::vector<uint32_t>{0, 1, 9}));
    mesh->SetEnabled(false);
    mesh->SetEnabled(true);
    EXPECT_EQ(mesh->TriangleCount(), 2u);
    GameObject* crate = Crate("Crate", {0, 1, 0});
    engine_->RunFrames(50);
    EXPECT_NEAR(crate->GetTransform().Position().y, 0.5f, 0.03f);
    // An empty mesh is accepted, unlike a bad index, but it leaves no body, and the crate resting
    // on it must start to fall.
    ASSERT_TRUE(mesh->SetMesh({}, {}));
    EXPECT_FALSE(mesh->HasBody());
    engine_->RunFrames(30);
    EXPECT_LT(crate->GetTransform().Position().y, -0.5f);
}

// Works without the fixture because it needs the opposite order of teardown: here the physics goes
// while the engine and its objects live on.
TEST(PhysicsSystemLife, CollidersOutlivingTheirPhysicsKeepNoBody) {
    Engine e;
    auto physics = std::make_unique<PhysicsSystem>(e);
    GameObject* o = GameObject::Create("Box");
    auto* c = o->AddComponent<BoxCollider>();
    ASSERT_TRUE(c->HasBody());
    physics.reset();
    EXPECT_EQ(e.Physics(), nullptr);
    EXPECT_FALSE(c->HasBody());
    // A new system's first body must not be mistaken for the old one's.
    PhysicsSystem again(e);
    GameObject::Create("Other")->AddComponent<BoxCollider>();
    EXPECT_FALSE(c->HasBody());
    c->SetSize({2, 2, 2});  // harmless without a body
    e.RunFrames(2);
}

}  // namespace
