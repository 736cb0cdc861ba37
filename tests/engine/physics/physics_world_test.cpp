// Physics world: bodies, events once per pair in a stable order, triggers, queries, mesh
// rebuilds and steady sliding across the seams between separate ground meshes.
#include "engine/physics/PhysicsWorld.h"
#include "support/WorldEvents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace engine;

constexpr float kDt = 0.02f;

struct Mesh {
    std::vector<glm::vec3> Vertices;
    std::vector<uint32_t> Indices;
};

// A flat square of ground at y = 0 with its normal up, optionally with walls down to -depth
// on the sides listed (0 = -z, 1 = +x, 2 = +z, 3 = -x), facing outward like the terrain's.
Mesh Square(float x0, float z0, float size, std::vector<int> walls = {}, float depth = 1.0f) {
    Mesh m;
    const float x1 = x0 + size, z1 = z0 + size;
    m.Vertices = {{x0, 0, z0}, {x0, 0, z1}, {x1, 0, z1}, {x1, 0, z0}};
    m.Indices = {0, 1, 2, 0, 2, 3};
    const glm::vec2 corners[4] = {{x0, z0}, {x1, z0}, {x1, z1}, {x0, z1}};  // counter-clockwise
    for (int side : walls) {
        const glm::vec2 p = corners[side], q = corners[(side + 1) % 4];
        const auto j = static_cast<uint32_t>(m.Vertices.size());
        m.Vertices.push_back({p.x, 0, p.y});
        m.Vertices.push_back({p.x, -depth, p.y});
        m.Vertices.push_back({q.x, 0, q.y});
        m.Vertices.push_back({q.x, -depth, q.y});
        for (uint32_t i : {j, j + 2, j + 1, j + 2, j + 3, j + 1}) {
            m.Indices.push_back(i);
        }
    }
    return m;
}

BodyId AddMesh(PhysicsWorld& w, const Mesh& m, uint64_t user = 0) {
    BodyDesc d;
    d.Shape = ShapeDesc::Mesh();
    d.UserId = user;
    BodyId id = w.CreateBody(d);
    EXPECT_TRUE(w.SetMesh(id, m.Vertices, m.Indices));
    return id;
}

BodyId AddBox(PhysicsWorld& w, glm::vec3 pos, glm::vec3 half, float mass, uint64_t user = 0) {
    BodyDesc d;
    d.Shape = ShapeDesc::Box(half);
    d.Position = pos;
    d.Mass = mass;
    d.UserId = user;
    return w.CreateBody(d);
}

BodyId AddSphere(PhysicsWorld& w, glm::vec3 pos, float r, float mass, uint64_t user = 0) {
    BodyDesc d;
    d.Shape = ShapeDesc::Sphere(r);
    d.Position = pos;
    d.Mass = mass;
    d.UserId = user;
    return w.CreateBody(d);
}

// A wide static floor whose top face is at y = top.
void AddFloor(PhysicsWorld& w, float top) {
    BodyDesc floor;
    floor.Shape = ShapeDesc::Box({5, 0.5f, 5});
    floor.Position = {0, top - 0.5f, 0};
    w.CreateBody(floor);
}

// A digger-like body: an upright capsule standing on its origin that cannot tip over.
BodyId AddUprightCapsule(PhysicsWorld& w, glm::vec3 feet, float radius, float height) {
    BodyDesc d;
    d.Shape = ShapeDesc::Capsule(radius, height, {0, height / 2, 0});
    d.Mass = 1;
    d.Constraints = FreezeRotation;
    d.Position = feet;
    return w.CreateBody(d);
}

void StepN(PhysicsWorld& w, int steps) {
    for (int i = 0; i < steps; ++i) {
        w.Step(kDt);
    }
}

using testing_support::EventsOf;

TEST(PhysicsWorld, BodyRestsOnGroundWithOneEnterThenStayEachStep) {
    PhysicsWorld w;
    BodyId ground = AddBox(w, {0, -0.5f, 0}, {5, 0.5f, 5}, 0, 10);
    BodyId box = AddBox(w, {0, 1, 0}, {0.5f, 0.5f, 0.5f}, 1, 20);
    int enters = 0, stays = 0, exits = 0;
    for (int i = 0; i < 100; ++i) {
        w.Step(kDt);
        auto ev = EventsOf(w, ground, box);
        ASSERT_LE(ev.size(), 1u) << "a pair is reported once per step";
        for (const auto& e : ev) {
            enters += e.Phase == ContactPhase::Enter;
            stays += e.Phase == ContactPhase::Stay;
            exits += e.Phase == ContactPhase::Exit;
            EXPECT_EQ(e.UserA, 10u);
            EXPECT_EQ(e.UserB, 20u);
            EXPECT_FALSE(e.IsTrigger);
            EXPECT_LT(e.Normal.y, -0.9f) << "normal points from the box (B) toward the ground (A)";
        }
    }
    EXPECT_EQ(enters, 1);
    EXPECT_GT(stays, 50);
    EXPECT_EQ(exits, 0);
    EXPECT_NEAR(w.Position(box).y, 0.5f, 0.02f);

    // Lifting it away ends the contact with one Exit.
    w.SetPosition(box, {0, 5, 0});
    w.Step(kDt);
    auto ev = EventsOf(w, ground, box);
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].Phase, ContactPhase::Exit);
}

TEST(PhysicsWorld, EventsAreOrderedByUserIdWhateverTheCreationOrder) {
    PhysicsWorld w;
    AddBox(w, {0, -0.5f, 0}, {20, 0.5f, 20}, 0, 50);
    // Created in the opposite order of their user ids.
    for (int i = 0; i < 6; ++i) {
        AddBox(w, {i * 2.0f, 0.49f, 0}, {0.5f, 0.5f, 0.5f}, 1, uint64_t(40 - i));
    }
    w.Step(kDt);
    auto ev = w.Events();
    ASSERT_EQ(ev.size(), 6u);
    for (size_t i = 0; i < ev.size(); ++i) {
        EXPECT_EQ(ev[i].UserA, 35 + i);
        EXPECT_EQ(ev[i].UserB, 50u);
        EXPECT_EQ(ev[i].Phase, ContactPhase::Enter);
    }
}

TEST(PhysicsWorld, EndedPairsTakeTheirPlaceInUserOrderAndPairsFollowAChangedUserId) {
    PhysicsWorld w;
    BodyId ground = AddBox(w, {0, -0.5f, 0}, {20, 0.5f, 20}, 0, 50);
    BodyId low = AddBox(w, {0, 0.49f, 0}, {0.5f, 0.5f, 0.5f}, 1, 10);
    BodyId lifted = AddBox(w, {4, 0.49f, 0}, {0.5f, 0.5f, 0.5f}, 1, 20);
    BodyId high = AddBox(w, {8, 0.49f, 0}, {0.5f, 0.5f, 0.5f}, 1, 30);
    StepN(w, 5);
    struct Seen {
        uint64_t UserA, UserB;
        ContactPhase Phase;
    };
    const auto seen = [&] {
        std::vector<Seen> out;
        for (const ContactEvent& e : w.Events()) {
            out.push_back({e.UserA, e.UserB, e.Phase});
        }
        return out;
    };
    const auto expect = [&](const std::vector<Seen>& want, const char* when) {
        const auto got = seen();
        ASSERT_EQ(got.size(), want.size()) << when;
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(got[i].UserA, want[i].UserA) << when << ", event " << i;
            EXPECT_EQ(got[i].UserB, want[i].UserB) << when << ", event " << i;
            EXPECT_EQ(got[i].Phase, want[i].Phase) << when << ", event " << i;
        }
    };
    // The lifted box's Exit sits between the pairs that go on, by user id.
    w.SetPosition(lifted, {4, 5, 0});
    w.Step(kDt);
    expect(
        {{10, 50, ContactPhase::Stay}, {20, 50, ContactPhase::Exit}, {30, 50, ContactPhase::Stay}},
        "after the lift");

    // A resting box given a larger user id than the ground's goes on touching it: its pair
    // stays, moves to its new place in the order and turns around, normal included.
    const glm::vec3 upBefore = EventsOf(w, ground, low).at(0).Normal;
    EXPECT_GT(upBefore.y, 0.9f) << "from the ground (B) toward the box (A)";
    w.SetUserId(low, 60);
    w.Step(kDt);
    expect({{30, 50, ContactPhase::Stay}, {50, 60, ContactPhase::Stay}}, "after the new user id");
    const ContactEvent turned = EventsOf(w, ground, low).at(0);
    EXPECT_EQ(turned.A, ground);
    EXPECT_EQ(turned.B, low);
    EXPECT_LT(turned.Normal.y, -0.9f) << "from the box (B) toward the ground (A)";

    // Removed bodies' pairs end without an event, wherever they stood in the order.
    w.RemoveBody(high);
    w.SetPosition(low, {0, 5, 0});
    w.Step(kDt);
    expect({{50, 60, ContactPhase::Exit}}, "after the removal");
}

TEST(PhysicsWorld, TriggerReportsEnterStayExitAndDoesNotStopTheBody) {
    PhysicsWorld w;
    BodyDesc t;
    t.Shape = ShapeDesc::Box({2, 0.5f, 2});
    t.Position = {0, 0, 0};
    t.IsTrigger = true;
    BodyId trigger = w.CreateBody(t);
    BodyId ball = AddSphere(w, {0, 2, 0}, 0.25f, 1);
    std::map<ContactPhase, int> seen;
    for (int i = 0; i < 60; ++i) {
        w.Step(kDt);
        for (const auto& e : EventsOf(w, trigger, ball)) {
            EXPECT_TRUE(e.IsTrigger);
            ++seen[e.Phase];
        }
    }
    EXPECT_EQ(seen[ContactPhase::Enter], 1);
    EXPECT_GT(seen[ContactPhase::Stay], 0);
    EXPECT_EQ(seen[ContactPhase::Exit], 1);
    EXPECT_LT(w.Position(ball).y, -1.0f) << "the ball fell through the trigger";
}

TEST(PhysicsWorld, BallsRestOnBoxesAndLeaveThemThroughTheNearestFace) {
    PhysicsWorld w;
    w.SetGravity({0, 0, 0});
    AddBox(w, {0, 0, 0}, {1, 1, 1}, 0, 1);
    // Centre inside the block, nearest to its +x face: pushed out that way, not up or down.
    BodyId inside = AddSphere(w, {0.8f, 0.1f, 0}, 0.25f, 1, 2);
    StepN(w, 40);
    EXPECT_GT(w.Position(inside).x, 1.2f);
    EXPECT_NEAR(w.Position(inside).y, 0.1f, 0.05f);
    EXPECT_NEAR(w.Position(inside).z, 0.0f, 0.05f);

    // Resting on top under gravity: one radius above the face, normal straight up.
    PhysicsWorld g;
    BodyId ground = AddBox(g, {0, -0.5f, 0}, {5, 0.5f, 5}, 0, 10);
    BodyId ball = AddSphere(g, {0.3f, 1, -0.2f}, 0.25f, 1, 20);
    StepN(g, 100);
    EXPECT_NEAR(g.Position(ball).y, 0.25f, 0.02f);
    const auto ev = EventsOf(g, ground, ball);
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_LT(ev[0].Normal.y, -0.99f) << "from the ball (B) toward the ground (A)";
}

TEST(PhysicsWorld, KinematicBodyMovedIntoStaticTriggerIsReported) {
    PhysicsWorld w;
    BodyDesc t;
    t.Shape = ShapeDesc::Box({0.5f, 0.5f, 0.5f});
    t.Position = {3, 0, 0};
    t.IsTrigger = true;
    BodyId trigger = w.CreateBody(t);
    BodyDesc k;
    k.Shape = ShapeDesc::Box({0.25f, 0.25f, 0.25f});
    k.Mass = 1;
    k.IsKinematic = true;
    BodyId mover = w.CreateBody(k);
    int enters = 0;
    for (int i = 0; i < 40; ++i) {
        w.MovePosition(mover, {i * 0.1f, 0, 0});
        w.Step(kDt);
        for (const auto& e : EventsOf(w, trigger, mover)) {
            enters += e.Phase == ContactPhase::Enter;
        }
    }
    EXPECT_EQ(enters, 1);
    EXPECT_NEAR(w.Position(mover).x, 3.9f, 1e-4f);
    EXPECT_NEAR(w.Position(mover).y, 0.0f, 1e-6f) << "kinematic bodies ignore gravity";
}

TEST(PhysicsWorld, KinematicAndGravityTogglesFreezeAndReleaseTheBody) {
    PhysicsWorld w;
    BodyId box = AddBox(w, {0, 10, 0}, {0.5f, 0.5f, 0.5f}, 1);
    StepN(w, 10);
    const float before = w.Position(box).y;
    EXPECT_LT(before, 10.0f);

    w.SetKinematic(box, true);
    StepN(w, 20);
    EXPECT_FLOAT_EQ(w.Position(box).y, before);
    EXPECT_EQ(w.LinearVelocity(box), glm::vec3(0.0f));

    w.SetKinematic(box, false);
    w.SetUseGravity(box, false);
    StepN(w, 20);
    EXPECT_FLOAT_EQ(w.Position(box).y, before);

    w.SetUseGravity(box, true);
    StepN(w, 20);
    EXPECT_LT(w.Position(box).y, before - 0.5f);
}

TEST(PhysicsWorld, FrozenPositionSpinsUnderTorqueImpulseWithoutMoving) {
    PhysicsWorld w;
    BodyId box = AddBox(w, {1, 2, 3}, {0.2f, 1, 0.2f}, 1);
    w.SetConstraints(box, FreezePosition);
    w.AddTorqueImpulse(box, {5, 0, -5});
    StepN(w, 10);
    EXPECT_EQ(w.Position(box), glm::vec3(1, 2, 3));
    EXPECT_GT(glm::length(w.AngularVelocity(box)), 1.0f);

    // Frozen rotation axes ignore torque.
    BodyId upright = AddBox(w, {5, 2, 5}, {0.2f, 1, 0.2f}, 1);
    w.SetConstraints(upright, FreezePosition | FreezeRotationX | FreezeRotationZ);
    w.AddTorqueImpulse(upright, {5, 0, -5});
    StepN(w, 10);
    EXPECT_LT(glm::length(w.AngularVelocity(upright)), 1e-5f);
}

TEST(PhysicsWorld, OverlapSphereFindsShapesInUserOrderAndCanSkipTriggers) {
    PhysicsWorld w;
    BodyId far = AddBox(w, {10, 0, 0}, {0.5f, 0.5f, 0.5f}, 0, 1);
    BodyId b = AddBox(w, {0.6f, 0, 0}, {0.5f, 0.5f, 0.5f}, 0, 7);
    BodyId a = AddSphere(w, {-0.5f, 0, 0}, 0.4f, 0, 3);
    BodyDesc t;
    t.Shape = ShapeDesc::Box({1, 1, 1});
    t.IsTrigger = true;
    t.UserId = 5;
    BodyId trig = w.CreateBody(t);
    auto all = w.OverlapSphere({0, 0, 0}, 0.2f);
    EXPECT_EQ(all, (std::vector<BodyId>{a, trig, b}));
    auto solid = w.OverlapSphere({0, 0, 0}, 0.2f, QueryTriggers::Ignore);
    EXPECT_EQ(solid, (std::vector<BodyId>{a, b}));
    EXPECT_TRUE(w.OverlapSphere({0, 5, 0}, 0.2f).empty());
    EXPECT_TRUE(w.OverlapSphere({0, 0, 0}, std::nanf("")).empty());
    (void)far;
}

TEST(PhysicsWorld, RayCastHitsNearestSolidAndSkipsTriggersByDefault) {
    PhysicsWorld w;
    BodyId ground = AddMesh(w, Square(-5, -5, 10), 2);
    BodyDesc t;
    t.Shape = ShapeDesc::Box({1, 0.5f, 1});
    t.Position = {0, 2, 0};
    t.IsTrigger = true;
    BodyId trig = w.CreateBody(t);
    auto hit = w.RayCast({0, 5, 0}, {0, -2, 0}, 20);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->Body, ground);
    EXPECT_NEAR(hit->Distance, 5.0f, 1e-3f);
    EXPECT_NEAR(hit->Normal.y, 1.0f, 1e-3f);
    auto withTriggers = w.RayCast({0, 5, 0}, {0, -1, 0}, 20, QueryTriggers::Collide);
    ASSERT_TRUE(withTriggers);
    EXPECT_EQ(withTriggers->Body, trig);
    EXPECT_FALSE(w.RayCast({0, 5, 0}, {0, -1, 0}, 4));
    EXPECT_FALSE(w.RayCast({0, 5, 0}, {0, 0, 0}, 10));
}

TEST(PhysicsWorld, RemovedBodyHandleGoesStaleAndItsSlotGetsANewGeneration) {
    PhysicsWorld w;
    BodyId a = AddBox(w, {0, 0, 0}, {1, 1, 1}, 1);
    w.RemoveBody(a);
    EXPECT_FALSE(w.IsValid(a));
    w.RemoveBody(a);  // twice is harmless
    BodyId b = AddBox(w, {0, 0, 0}, {1, 1, 1}, 1);
    EXPECT_EQ(b.Index, a.Index);
    EXPECT_NE(b.Gen, a.Gen);
    w.SetPosition(a, {9, 9, 9});  // stale: must not touch b
    EXPECT_EQ(w.Position(b), glm::vec3(0.0f));
    EXPECT_EQ(w.BodyCount(), 1u);
}

TEST(PhysicsWorld, RebuiltMeshCarriesBodyBeyondItsOldBounds) {
    PhysicsWorld w;
    BodyId ground = AddMesh(w, Square(0, 0, 1));
    // The new mesh reaches far outside the old one's box; a stale box would let this fall.
    ASSERT_TRUE(w.SetMesh(ground, Square(0, 0, 10).Vertices, Square(0, 0, 10).Indices));
    BodyId ball = AddSphere(w, {8, 1, 8}, 0.3f, 1);
    StepN(w, 100);
    EXPECT_NEAR(w.Position(ball).y, 0.3f, 0.03f);

    // Rebuilt again while the ball rests on it: still carried, over and over.
    for (int i = 0; i < 20; ++i) {
        const Mesh m = Square(0, 0, 10 + 0.1f * i);
        ASSERT_TRUE(w.SetMesh(ground, m.Vertices, m.Indices));
        w.Step(kDt);
    }
    EXPECT_NEAR(w.Position(ball).y, 0.3f, 0.03f);

    // Cut away under the ball: it falls.
    const Mesh cut = Square(0, 0, 5);
    ASSERT_TRUE(w.SetMesh(ground, cut.Vertices, cut.Indices));
    StepN(w, 30);
    EXPECT_LT(w.Position(ball).y, -0.5f);
}

TEST(PhysicsWorld, EmptyOrDegenerateMeshRemovesTheColliderAndBadIndicesKeepTheOldOne) {
    PhysicsWorld w;
    BodyId ground = AddMesh(w, Square(-5, -5, 10));
    BodyId ball = AddSphere(w, {0, 1, 0}, 0.3f, 1);
    StepN(w, 50);
    ASSERT_NEAR(w.Position(ball).y, 0.3f, 0.03f);

    // Out-of-range index and a broken count: refused, old ground kept.
    const std::vector<glm::vec3> v = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    EXPECT_FALSE(w.SetMesh(ground, v, std::vector<uint32_t>{0, 1, 3}));
    EXPECT_FALSE(w.SetMesh(ground, v, std::vector<uint32_t>{0, 1}));
    StepN(w, 20);
    EXPECT_TRUE(w.HasCollider(ground));
    EXPECT_NEAR(w.Position(ball).y, 0.3f, 0.03f);

    // Only degenerate triangles (repeated, collinear, non-finite points): no collider at all.
    const float nan = std::nanf("");
    const std::vector<glm::vec3> bad = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {nan, 0, 1}};
    EXPECT_TRUE(w.SetMesh(ground, bad, std::vector<uint32_t>{0, 1, 2, 0, 0, 1, 0, 1, 3}));
    EXPECT_FALSE(w.HasCollider(ground));
    EXPECT_TRUE(w.SetMesh(ground, {}, {}));
    EXPECT_FALSE(w.HasCollider(ground));
    StepN(w, 30);
    EXPECT_LT(w.Position(ball).y, -0.5f);

    // Triangles again: the collider comes back.
    const Mesh m = Square(-5, -5, 10);
    ASSERT_TRUE(w.SetMesh(ground, m.Vertices, m.Indices));
    EXPECT_TRUE(w.HasCollider(ground));
    w.SetPosition(ball, {0, 1, 0});
    w.SetLinearVelocity(ball, {0, 0, 0});
    StepN(w, 50);
    EXPECT_NEAR(w.Position(ball).y, 0.3f, 0.03f);
}

// A row of separate one-unit ground bodies; walls only on the slab's outer edge.
std::vector<BodyId> SeamRow(PhysicsWorld& w, int count) {
    std::vector<BodyId> ids;
    for (int i = 0; i < count; ++i) {
        std::vector<int> walls = {0, 2};
        if (i == 0) {
            walls.push_back(3);
        }
        if (i == count - 1) {
            walls.push_back(1);
        }
        ids.push_back(AddMesh(w, Square(float(i), 0, 1, walls)));
    }
    return ids;
}

struct SlideCase {
    const char* Name;
    ShapeDesc Shape;
    float RestY;
};

// Diggers are moved by physics moves, other bodies by velocity; both must glide over seams.
TEST(PhysicsWorld, BodiesSlidingAcrossManySeamsKeepASteadyHeight) {
    const SlideCase cases[] = {
        {"capsule", ShapeDesc::Capsule(0.3f, 1.0f), 0.5f},
        {"sphere", ShapeDesc::Sphere(0.3f), 0.3f},
        {"box", ShapeDesc::Box({0.3f, 0.3f, 0.3f}), 0.3f},
    };
    for (const bool byVelocity : {false, true}) {
        for (const SlideCase& c : cases) {
            SCOPED_TRACE(std::string(c.Name) + (byVelocity ? " by velocity" : " by moves"));
            PhysicsWorld w;
            SeamRow(w, 30);
            BodyDesc d;
            d.Shape = c.Shape;
            d.Mass = 1;
            d.Position = {0.7f, c.RestY, 0.37f};
            d.Constraints = FreezeRotation;
            BodyId body = w.CreateBody(d);
            StepN(w, 50);  // settle
            float lo = 1e9f, hi = -1e9f, lag = 0;
            glm::vec3 p = w.Position(body);
            for (int i = 0; i < 500; ++i) {
                // 2.5 units/s along x, a seam every 20 steps; slightly across too, so some
                // steps meet block corners.
                if (byVelocity) {
                    glm::vec3 v = w.LinearVelocity(body);
                    w.SetLinearVelocity(body, {2.5f, v.y, 0.05f});
                } else {
                    p.x += 0.05f;
                    p.z += 0.001f;
                    p.y = w.Position(body).y;
                    w.MovePosition(body, p);
                }
                w.Step(kDt);
                const glm::vec3 now = w.Position(body);
                lo = std::min(lo, now.y);
                hi = std::max(hi, now.y);
                if (!byVelocity) {
                    lag = std::max(lag, p.x - now.x);
                }
            }
            EXPECT_LT(hi - lo, 0.006f) << "bumped at seams";
            EXPECT_NEAR(lo, c.RestY, 0.01f);
            EXPECT_LT(lag, 0.01f) << "snagged on a seam";
            EXPECT_GT(w.Position(body).x, 24.0f);
        }
    }
}

TEST(PhysicsWorld, BodyInAHoleIsHeldByItsWalls) {
    // Four blocks around an open cell with walls facing into it; a ball pushed toward a wall
    // from inside the cell stays inside.
    PhysicsWorld w;
    AddMesh(w, Square(-1, 0, 1, {1}));
    AddMesh(w, Square(1, 0, 1, {3}));
    AddMesh(w, Square(0, -1, 1, {2}));
    AddMesh(w, Square(0, 1, 1, {0}));
    AddFloor(w, -1.0f);
    BodyId ball = AddSphere(w, {0.5f, -0.7f, 0.5f}, 0.3f, 1);
    StepN(w, 30);
    for (int i = 0; i < 60; ++i) {
        w.AddForce(ball, {30, 0, 0});
        w.Step(kDt);
    }
    EXPECT_LT(w.Position(ball).x, 1.0f);
    EXPECT_LT(w.Position(ball).y, -0.6f);
}

}  // namespace

namespace {

TEST(PhysicsWorld, GroundThatAppearsThroughABodyLiftsItOnTop) {
    // A hole refilled around a body at its bottom: the body ends up on the new ground, not
    // pushed down out of it, whether it was still settling or long asleep down there.
    // Before the refill the mesh lies elsewhere, or around the body without touching it: two
    // far corners whose box already takes the body in.
    Mesh corners = Square(-2, -2, 0.5f);
    for (const uint32_t i : {0u, 1u, 2u}) {
        corners.Indices.push_back(static_cast<uint32_t>(corners.Vertices.size()));
        corners.Vertices.push_back(glm::vec3(1.5f, 0, 1.5f) + Square(0, 0, 0.5f).Vertices[i]);
    }
    struct Case {
        int SettleSteps;
        Mesh Before;
    };
    for (const Case& c :
         {Case{30, Square(5, 5, 1)}, Case{300, Square(5, 5, 1)}, Case{300, corners}}) {
        SCOPED_TRACE(testing::Message() << c.SettleSteps << " steps, " << c.Before.Vertices.size()
                                        << " vertices before");
        PhysicsWorld w;
        AddFloor(w, -1.0f);
        BodyId digger = AddUprightCapsule(w, {0.5f, -1.0f, 0.5f}, 0.3f, 1.2f);
        BodyId ground = AddMesh(w, c.Before);
        StepN(w, c.SettleSteps);
        ASSERT_NEAR(w.Position(digger).y, -1.0f, 0.02f);
        const Mesh refill = Square(-2, -2, 4);
        ASSERT_TRUE(w.SetMesh(ground, refill.Vertices, refill.Indices));
        StepN(w, 100);
        EXPECT_NEAR(w.Position(digger).y, 0.0f, 0.03f);
    }
}

TEST(PhysicsWorld, RestingBodiesSleepUntilTheirGroundChangesOrSomethingMovesThem) {
    PhysicsWorld w;
    BodyId under = AddMesh(w, Square(0, 0, 2));
    BodyId beside = AddMesh(w, Square(2, 0, 2));
    BodyId box = AddBox(w, {1, 0.3f, 1}, glm::vec3(0.25f), 1);
    StepN(w, 20);
    EXPECT_TRUE(w.IsAwake(box));
    StepN(w, 200);
    ASSERT_FALSE(w.IsAwake(box)) << "a body at rest falls asleep";
    EXPECT_FALSE(w.IsAwake(under)) << "static ground never counts as awake";

    // Ground it does not touch changes: it sleeps on.
    const Mesh smaller = Square(2.5f, 0, 1.5f);
    ASSERT_TRUE(w.SetMesh(beside, smaller.Vertices, smaller.Indices));
    w.Step(kDt);
    EXPECT_FALSE(w.IsAwake(box));

    // A physics move wakes it and carries it.
    w.MovePosition(box, {1.2f, 0.25f, 1});
    w.Step(kDt);
    EXPECT_TRUE(w.IsAwake(box));
    EXPECT_NEAR(w.Position(box).x, 1.2f, 1e-3f);
    StepN(w, 200);
    ASSERT_FALSE(w.IsAwake(box));

    // A hole opens in the same ground away from it: it sleeps on.
    Mesh pierced;
    for (int i = 0; i < 16; ++i) {
        for (int k = 0; k < 16; ++k) {
            if (i >= 1 && i <= 2 && k >= 1 && k <= 2) {
                continue;  // the hole, 0.125 .. 0.375 on both axes
            }
            const Mesh cell = Square(0.125f * i, 0.125f * k, 0.125f);
            const auto base = static_cast<uint32_t>(pierced.Vertices.size());
            pierced.Vertices.insert(pierced.Vertices.end(), cell.Vertices.begin(),
                                    cell.Vertices.end());
            for (uint32_t idx : cell.Indices) {
                pierced.Indices.push_back(base + idx);
            }
        }
    }
    ASSERT_TRUE(w.SetMesh(under, pierced.Vertices, pierced.Indices));
    StepN(w, 5);
    EXPECT_FALSE(w.IsAwake(box));
    EXPECT_NEAR(w.Position(box).y, 0.25f, 0.02f);

    // That hole fills again: more ground, but none where the box is, which still stands on it.
    const Mesh whole = Square(0, 0, 2);
    ASSERT_TRUE(w.SetMesh(under, whole.Vertices, whole.Indices));
    StepN(w, 5);
    EXPECT_FALSE(w.IsAwake(box));

    // The ground under it is cut away (a ring around a hole it sits over): it wakes and falls.
    Mesh ring = Square(0, 0, 0.5f);
    for (const Mesh& part : {Square(1.8f, 0, 0.2f), Square(0.5f, 1.8f, 1.3f)}) {
        const auto base = static_cast<uint32_t>(ring.Vertices.size());
        ring.Vertices.insert(ring.Vertices.end(), part.Vertices.begin(), part.Vertices.end());
        for (uint32_t i : part.Indices) {
            ring.Indices.push_back(base + i);
        }
    }
    ASSERT_TRUE(w.SetMesh(under, ring.Vertices, ring.Indices));
    StepN(w, 30);
    EXPECT_TRUE(w.IsAwake(box));
    EXPECT_LT(w.Position(box).y, -0.5f);
}

TEST(PhysicsWorld, OffsetShapeKeepsTheBodyOriginWhereTheCallerPutsIt) {
    // A sphere centred 0.3 above the origin: the origin is the body's feet.
    PhysicsWorld w;
    AddBox(w, {0, -0.5f, 0}, {5, 0.5f, 5}, 0);
    BodyDesc d;
    d.Shape = ShapeDesc::Sphere(0.3f, {0, 0.3f, 0});
    d.Mass = 1;
    d.Position = {1, 1, 1};
    BodyId ball = w.CreateBody(d);
    EXPECT_NEAR(glm::distance(w.Position(ball), glm::vec3(1, 1, 1)), 0.0f, 1e-6f);
    StepN(w, 100);
    EXPECT_NEAR(w.Position(ball).y, 0.0f, 0.02f) << "feet on the ground";

    // An offset box turned a quarter about z turns about the origin, not about its centre.
    BodyDesc b;
    b.Shape = ShapeDesc::Box(glm::vec3(0.1f), {0, 1, 0});
    b.Position = {3, 3, 3};
    BodyId post = w.CreateBody(b);
    w.SetRotation(post, glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1)));
    EXPECT_NEAR(glm::distance(w.Position(post), glm::vec3(3, 3, 3)), 0.0f, 1e-5f);
    const auto hits = w.OverlapSphere({2, 3, 3}, 0.05f);
    EXPECT_EQ(hits.size(), 1u) << "the shape swung to -x of the origin";

    // A new scale stretches the offset too, and the origin still stays put.
    w.SetScale(post, glm::vec3(2));
    EXPECT_NEAR(glm::distance(w.Position(post), glm::vec3(3, 3, 3)), 0.0f, 1e-5f);
    EXPECT_EQ(w.OverlapSphere({1, 3, 3}, 0.05f).size(), 1u);
}

}  // namespace

namespace {

TEST(PhysicsWorld, TallBodyInAHolePushingOnItsWallDoesNotClimbOut) {
    // A digger at the bottom of a hole reaches above the rim; leaning on the wall there must
    // not read as standing on the rim.
    PhysicsWorld w;
    AddMesh(w, Square(-1, 0, 1, {1}));
    AddMesh(w, Square(1, 0, 1, {3}));
    AddMesh(w, Square(0, -1, 1, {2}));
    AddMesh(w, Square(0, 1, 1, {0}));
    AddFloor(w, -0.6f);
    BodyId digger = AddUprightCapsule(w, {0.5f, -0.6f, 0.5f}, 0.3f, 1.0f);
    StepN(w, 20);
    for (int i = 0; i < 100; ++i) {
        glm::vec3 v = w.LinearVelocity(digger);
        w.SetLinearVelocity(digger, {1.5f, v.y, 0.3f});
        w.Step(kDt);
    }
    EXPECT_LT(w.Position(digger).x, 0.75f);
    EXPECT_NEAR(w.Position(digger).y, -0.6f, 0.03f);
}

}  // namespace
