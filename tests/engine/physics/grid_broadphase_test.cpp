// The physics world's broadphase, seen through the world: every pair whose shapes overlap is
// found wherever the bodies are, however large, after moves, jumps, growth and removal, and
// queries find each body once.
#include "engine/physics/PhysicsWorld.h"
#include "support/WorldEvents.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

namespace {

using namespace engine;

constexpr float kDt = 0.02f;

// Small deterministic generator, so a failure replays.
class Lcg {
public:
    explicit Lcg(uint32_t seed) : _state(seed) {}
    float Unit() {
        _state = _state * 1664525u + 1013904223u;
        return float(_state >> 8) / float(1u << 24);
    }
    float Range(float a, float b) { return a + (b - a) * Unit(); }
    int Below(int n) { return std::min(n - 1, int(Unit() * float(n))); }

private:
    uint32_t _state;
};

struct Box {
    BodyId Id;
    glm::vec3 Centre;
    glm::vec3 Half;
    glm::vec3 Unscaled;
};

struct Ball {
    BodyId Id;
    float Radius;
};

// Signed distance between a ball and a box (negative: overlapping that deep).
float Gap(glm::vec3 c, float r, const Box& b) {
    const glm::vec3 lo = b.Centre - b.Half, hi = b.Centre + b.Half;
    const glm::vec3 nearest = glm::clamp(c, lo, hi);
    if (nearest != c) {
        return glm::length(c - nearest) - r;
    }
    const glm::vec3 in = glm::min(c - lo, hi - c);
    return -std::min({in.x, in.y, in.z}) - r;
}

using testing_support::EventsOf;

using Pair = std::pair<uint32_t, uint32_t>;  // slot indices, smaller first

Pair Key(BodyId a, BodyId b) {
    return {std::min(a.Index, b.Index), std::max(a.Index, b.Index)};
}

TEST(GridBroadphase, EveryOverlappingPairIsFoundWhereverBodiesMoveGrowOrGo) {
    PhysicsWorld w;
    w.SetGravity({0, 0, 0});
    Lcg rng(7);
    // Trigger boxes report overlaps without pushing, so each step's touching pairs can be
    // checked against a plain all-pairs test of the shapes.
    const auto addBox = [&](glm::vec3 centre, glm::vec3 half) {
        BodyDesc d;
        d.Shape = ShapeDesc::Box(half);
        d.Position = centre;
        d.IsTrigger = true;
        return Box{w.CreateBody(d), centre, half, half};
    };
    std::vector<Box> boxes;
    for (int x = 0; x < 8; ++x) {
        for (int z = 0; z < 8; ++z) {
            boxes.push_back(addBox({x + 0.5f, -0.5f, z + 0.5f}, {0.5f, 0.5f, 0.5f}));
        }
    }
    boxes.push_back(addBox({4, -3, 4}, {30, 0.5f, 30}));            // too large for a cell
    boxes.push_back(addBox({3000, 0, -2000}, {0.5f, 0.5f, 0.5f}));  // far beyond the others
    boxes.push_back(addBox({-40.5f, 0, 17.5f}, {0.5f, 0.5f, 0.5f}));
    const std::vector<glm::vec3> sites = {{3000, 0, -2000}, {-40.5f, 0, 17.5f}, {4, -3, 4}};

    std::vector<Ball> balls;
    for (int i = 0; i < 6; ++i) {
        BodyDesc d;
        d.Shape = ShapeDesc::Sphere(0.2f + 0.05f * i);
        d.Position = {rng.Range(0, 8), rng.Range(-1, 0.5f), rng.Range(0, 8)};
        d.Mass = 1;
        d.IsTrigger = true;
        balls.push_back({w.CreateBody(d), d.Shape.Radius});
    }

    int checkedPairs = 0;
    for (int step = 0; step < 400; ++step) {
        for (const Ball& b : balls) {
            const float roll = rng.Unit();
            glm::vec3 p = w.Position(b.Id);
            if (roll < 0.25f) {
                continue;  // stays put: its box does not change
            }
            if (roll < 0.28f) {
                const glm::vec3 site = sites[rng.Below(int(sites.size()))];
                p = site + glm::vec3(rng.Range(-1, 1), rng.Range(-1, 1), rng.Range(-1, 1));
            } else if (roll < 0.31f) {
                p = {rng.Range(-1, 9), rng.Range(-1.5f, 0.5f), rng.Range(-1, 9)};
            } else {
                p += glm::vec3(rng.Range(-0.2f, 0.2f), rng.Range(-0.1f, 0.1f),
                               rng.Range(-0.2f, 0.2f));
            }
            w.SetPosition(b.Id, p);
        }
        if (step % 9 == 0) {
            // A still box grows or shrinks, possibly around a ball that is not moving.
            Box& b = boxes[rng.Below(64)];
            const float s = rng.Unit() < 0.5f ? 1.0f : rng.Range(1.5f, 4.0f);
            w.SetScale(b.Id, glm::vec3(s));
            b.Half = b.Unscaled * s;
        }
        if (step % 23 == 0) {
            // A box goes and another comes, likely in the freed slot.
            const int i = rng.Below(64);
            w.RemoveBody(boxes[i].Id);
            boxes[i] = addBox({rng.Range(0, 8), rng.Range(-1, 0), rng.Range(0, 8)},
                              {rng.Range(0.2f, 1), 0.5f, rng.Range(0.2f, 1)});
        }
        w.Step(kDt);

        std::set<Pair> touching;
        for (const ContactEvent& e : w.Events()) {
            if (e.Phase != ContactPhase::Exit) {
                touching.insert(Key(e.A, e.B));
            }
        }
        // Pairs clearly overlapping must touch, pairs clearly apart must not; the band
        // between is the contact slop's.
        const auto check = [&](BodyId a, BodyId b, float gap) {
            const bool found = touching.count(Key(a, b)) > 0;
            if (gap < -0.05f) {
                EXPECT_TRUE(found) << "step " << step << ": overlap of " << gap << " missed";
                ++checkedPairs;
            } else if (gap > 0.03f) {
                EXPECT_FALSE(found) << "step " << step << ": gap of " << gap << " reported";
            }
        };
        for (size_t i = 0; i < balls.size(); ++i) {
            const glm::vec3 c = w.Position(balls[i].Id);
            for (const Box& box : boxes) {
                check(balls[i].Id, box.Id, Gap(c, balls[i].Radius, box));
            }
            for (size_t j = i + 1; j < balls.size(); ++j) {
                const float gap =
                    glm::length(c - w.Position(balls[j].Id)) - balls[i].Radius - balls[j].Radius;
                check(balls[i].Id, balls[j].Id, gap);
            }
        }
        if (HasFailure()) {
            break;
        }
    }
    EXPECT_GT(checkedPairs, 1000) << "the walk should keep bodies in contact most of the time";
}

TEST(GridBroadphase, StillBodyGrownAroundAnUnmovedOneMeetsItAtOnce) {
    // An awake ball that does not move keeps its box, so only the grown body can find it.
    for (const float half : {0.5f, 40.0f}) {  // filed in a cell, too large for one
        PhysicsWorld w;
        w.SetGravity({0, 0, 0});
        BodyDesc box;
        box.Shape = ShapeDesc::Box({half, 0.5f, half});
        box.Position = {half + 5, 0, 0.5f};
        box.IsTrigger = true;
        const BodyId grows = w.CreateBody(box);
        BodyDesc ball;
        ball.Shape = ShapeDesc::Sphere(0.3f);
        ball.Position = {4.5f, 0, 0.5f};
        ball.Mass = 1;
        const BodyId still = w.CreateBody(ball);
        w.Step(kDt);
        ASSERT_TRUE(EventsOf(w, grows, still).empty()) << "half " << half;
        w.SetScale(grows, {2, 1, 2});  // now reaches past the ball
        w.Step(kDt);
        const auto ev = EventsOf(w, grows, still);
        ASSERT_EQ(ev.size(), 1u) << "half " << half;
        EXPECT_EQ(ev[0].Phase, ContactPhase::Enter) << "half " << half;
        w.SetScale(grows, {1, 1, 1});
        w.Step(kDt);
        const auto gone = EventsOf(w, grows, still);
        ASSERT_EQ(gone.size(), 1u) << "half " << half;
        EXPECT_EQ(gone[0].Phase, ContactPhase::Exit) << "half " << half;
    }
}

BodyId AddStatic(PhysicsWorld& w, glm::vec3 centre, glm::vec3 half) {
    BodyDesc d;
    d.Shape = ShapeDesc::Box(half);
    d.Position = centre;
    return w.CreateBody(d);
}

TEST(GridBroadphase, QueriesFindEachBodyOnceNearAndFarAndLarge) {
    PhysicsWorld w;
    struct Case {
        glm::vec3 Centre;
        glm::vec3 Half;
    };
    const std::vector<Case> cases = {
        {{0.5f, 0, 0.5f}, {0.5f, 0.5f, 0.5f}},       // an ordinary block
        {{1.5f, 0, 0.5f}, {0.5f, 0.5f, 0.5f}},       // its neighbour, in the next cell
        {{-2000, 5, 7000}, {0.5f, 0.5f, 0.5f}},      // far from everything else
        {{10, -20, 10}, {50, 0.5f, 50}},             // larger than any cell
        {{-3.001f, 0, -3.001f}, {0.25f, 2, 0.25f}},  // straddling cell borders
    };
    std::vector<BodyId> ids;
    for (const Case& c : cases) {
        ids.push_back(AddStatic(w, c.Centre, c.Half));
    }
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        // A small sphere at the box's centre overlaps it (and the large slab under all).
        const auto found = w.OverlapSphere(c.Centre, 0.05f);
        EXPECT_EQ(std::count(found.begin(), found.end(), ids[i]), 1) << "case " << i;
        // Straight down onto the top face, and sideways into the +z face.
        const glm::vec3 above = c.Centre + glm::vec3(0, c.Half.y + 1, 0);
        auto hit = w.RayCast(above, {0, -1, 0}, 2);
        ASSERT_TRUE(hit) << "case " << i;
        EXPECT_EQ(hit->Body, ids[i]) << "case " << i;
        EXPECT_NEAR(hit->Distance, 1.0f, 1e-3f) << "case " << i;
        const glm::vec3 side = c.Centre + glm::vec3(0, 0, c.Half.z + 3);
        hit = w.RayCast(side, {0, 0, -1}, 3.5f);
        ASSERT_TRUE(hit) << "case " << i;
        EXPECT_EQ(hit->Body, ids[i]) << "case " << i;
    }
    // Nothing where there is nothing.
    EXPECT_TRUE(w.OverlapSphere({500, 500, 500}, 1).empty());
    EXPECT_FALSE(w.RayCast({500, 500, 500}, {0, 1, 0}, 100));
}

TEST(GridBroadphase, FarApartGroundStaysCorrectAndNewGroundAfterTheOldStartsTheGridOver) {
    // Still bodies too far apart for one grid: the far one is still found, with a warning.
    {
        LogCapture log;
        PhysicsWorld w;
        const BodyId near = AddStatic(w, {0.5f, 0, 0.5f}, glm::vec3(0.5f));
        const BodyId far = AddStatic(w, {900.5f, 0, 900.5f}, glm::vec3(0.5f));
        EXPECT_TRUE(log.Contains("spread wider than the broadphase grid"));
        EXPECT_EQ(w.OverlapSphere({0.5f, 0, 0.5f}, 0.1f), std::vector<BodyId>{near});
        EXPECT_EQ(w.OverlapSphere({900.5f, 0, 900.5f}, 0.1f), std::vector<BodyId>{far});
    }
    // The old ground gone, ground far from it takes the grid over without a warning, and
    // bodies on it meet it.
    LogCapture log;
    PhysicsWorld w;
    std::vector<BodyId> old;
    for (int i = 0; i < 4; ++i) {
        old.push_back(AddStatic(w, {i + 0.5f, 0, 0.5f}, glm::vec3(0.5f)));
    }
    w.Step(kDt);
    for (const BodyId id : old) {
        w.RemoveBody(id);
    }
    BodyDesc trigger;
    trigger.Shape = ShapeDesc::Box(glm::vec3(0.5f));
    trigger.Position = {900.5f, 0, 900.5f};
    trigger.IsTrigger = true;
    const BodyId ground = w.CreateBody(trigger);
    BodyDesc ball;
    ball.Shape = ShapeDesc::Sphere(0.3f);
    ball.Position = {900.5f, 0.3f, 900.5f};
    ball.Mass = 1;
    const BodyId inside = w.CreateBody(ball);
    w.SetGravity({0, 0, 0});
    w.Step(kDt);
    EXPECT_EQ(EventsOf(w, ground, inside).size(), 1u);
    EXPECT_FALSE(log.Contains("spread wider than the broadphase grid"));
}

}  // namespace
