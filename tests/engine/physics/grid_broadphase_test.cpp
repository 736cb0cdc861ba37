// The physics world's broadphase, seen through the world: every pair whose shapes overlap is
// found wherever the bodies are, however large, after moves, jumps, growth and removal, and
// queries find each body once.
#include "engine/physics/PhysicsWorld.h"
#include "support/WorldEvents.h"

#include "engine/physics/GridBroadphase.h"

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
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

// The grid against Bullet's dynamic-tree broadphase on the same proxies, as a battle makes
// them: a field of ground blocks filed once (now and then grown, or taken out and put back)
// and moving boxes that walk, jump across the field, come and go. Bullet's tree keeps a pair
// while the boxes' padded tree volumes overlap and drops stale ones a few per step; the grid
// keeps a pair exactly while the boxes overlap. So each step the grid's pairs are Bullet's
// pairs whose boxes overlap, which are also every overlapping pair a brute force finds.
TEST(GridBroadphase, PairsAreBulletsTreePairsWhoseBoxesOverlap) {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    physics_detail::GridBroadphase grid;
    btDbvtBroadphase tree;
    struct Entry {
        btBroadphaseProxy* InGrid = nullptr;
        btBroadphaseProxy* InTree = nullptr;
        btVector3 Lo{0, 0, 0}, Hi{0, 0, 0};
        bool Still = false;
        bool Live() const { return InGrid != nullptr; }
    };
    std::vector<Entry> entries;
    // The user pointer of a proxy is its entry's index + 1, as a body's would be its body.
    const auto userOf = [](size_t index) { return reinterpret_cast<void*>(index + 1); };
    const auto indexOf = [](const btBroadphaseProxy* p) {
        return reinterpret_cast<size_t>(p->m_clientObject) - 1;
    };
    const auto add = [&](const btVector3& lo, const btVector3& hi, bool still) {
        Entry e;
        e.Lo = lo;
        e.Hi = hi;
        e.Still = still;
        const int group =
            still ? btBroadphaseProxy::StaticFilter : btBroadphaseProxy::DefaultFilter;
        const int mask = still ? btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter
                               : btBroadphaseProxy::AllFilter;
        void* user = userOf(entries.size());
        e.InGrid = grid.createProxy(lo, hi, BOX_SHAPE_PROXYTYPE, user, group, mask, &dispatcher);
        e.InTree = tree.createProxy(lo, hi, BOX_SHAPE_PROXYTYPE, user, group, mask, &dispatcher);
        entries.push_back(e);
    };
    const auto move = [&](Entry& e, const btVector3& lo, const btVector3& hi) {
        e.Lo = lo;
        e.Hi = hi;
        grid.setAabb(e.InGrid, lo, hi, &dispatcher);
        tree.setAabb(e.InTree, lo, hi, &dispatcher);
    };
    const auto remove = [&](Entry& e) {
        grid.destroyProxy(e.InGrid, &dispatcher);
        tree.destroyProxy(e.InTree, &dispatcher);
        e.InGrid = e.InTree = nullptr;
    };
    // Ground blocks' boxes: a unit square, a wall's depth down, widened by the contact
    // threshold as the world widens them.
    const auto blockBox = [](int x, int z, btScalar grow, btVector3& lo, btVector3& hi) {
        lo.setValue(btScalar(x) - 0.02f - grow, -1.02f, btScalar(z) - 0.02f - grow);
        hi.setValue(btScalar(x) + 1.02f + grow, 0.02f, btScalar(z) + 1.02f + grow);
    };
    constexpr int kSide = 30;
    for (int x = 0; x < kSide; ++x) {
        for (int z = 0; z < kSide; ++z) {
            btVector3 lo, hi;
            blockBox(x, z, 0, lo, hi);
            add(lo, hi, true);
        }
    }
    Lcg rng(20261225);
    const auto movingBox = [&](btVector3 centre, btVector3& lo, btVector3& hi) {
        const btVector3 half(rng.Range(0.1f, 0.9f), rng.Range(0.1f, 0.9f), rng.Range(0.1f, 0.9f));
        lo = centre - half;
        hi = centre + half;
    };
    const auto somewhere = [&] {
        return btVector3(rng.Range(-2.0f, kSide + 2.0f), rng.Range(-1.5f, 1.0f),
                         rng.Range(-2.0f, kSide + 2.0f));
    };
    // Still bodies of every size anywhere on the field (trees, pieces of ground, the few too
    // large for a cell), which the grid files by centre and finds through its widened query.
    const size_t firstLoose = entries.size();
    const auto stillBox = [&](btVector3& lo, btVector3& hi) {
        const btScalar big = rng.Unit() < 0.05f ? 6.0f : 3.0f;
        const btVector3 half(rng.Range(0.05f, big), rng.Range(0.05f, 1.0f), rng.Range(0.05f, big));
        const btVector3 centre = somewhere();
        lo = centre - half;
        hi = centre + half;
    };
    for (int n = 0; n < 150; ++n) {
        btVector3 lo, hi;
        stillBox(lo, hi);
        add(lo, hi, true);
    }
    for (int n = 0; n < 40; ++n) {
        btVector3 lo, hi;
        movingBox(somewhere(), lo, hi);
        add(lo, hi, false);
    }
    long long treeOnly = 0, compared = 0;
    for (int step = 0; step < 300; ++step) {
        for (size_t i = 0; i < entries.size(); ++i) {
            Entry& e = entries[i];
            if (!e.Live()) {
                continue;
            }
            if (e.Still && i >= firstLoose) {
                if (rng.Unit() < 0.01f) {
                    btVector3 lo, hi;
                    stillBox(lo, hi);  // a still body put somewhere else (a tree replanted)
                    move(e, lo, hi);
                }
                continue;
            }
            if (e.Still) {
                const int x = static_cast<int>(i) / kSide, z = static_cast<int>(i) % kSide;
                const float roll = rng.Unit();
                btVector3 lo, hi;
                if (roll < 0.002f) {
                    blockBox(x, z, rng.Range(0.0f, 0.5f), lo, hi);  // ground grew past the block
                    move(e, lo, hi);
                } else if (roll < 0.003f) {
                    remove(e);  // carved away wholly; comes back as a new proxy
                    blockBox(x, z, 0, lo, hi);
                    add(lo, hi, true);
                }
                continue;
            }
            const float roll = rng.Unit();
            btVector3 lo = e.Lo, hi = e.Hi;
            if (roll < 0.03f) {
                remove(e);
                continue;
            }
            if (roll < 0.08f) {
                movingBox(somewhere(), lo, hi);  // a jump
            } else if (roll < 0.8f) {
                const btVector3 by(rng.Range(-0.15f, 0.15f), rng.Range(-0.05f, 0.05f),
                                   rng.Range(-0.15f, 0.15f));
                lo += by;
                hi += by;
            }  // else it rests
            move(e, lo, hi);
        }
        for (int n = 0; n < 2; ++n) {
            if (rng.Unit() < 0.5f) {
                btVector3 lo, hi;
                movingBox(somewhere(), lo, hi);
                add(lo, hi, false);
            }
        }
        grid.calculateOverlappingPairs(&dispatcher);
        tree.calculateOverlappingPairs(&dispatcher);

        const auto pairsOf = [&](btBroadphaseInterface& b) {
            std::set<std::pair<size_t, size_t>> pairs;
            const btBroadphasePairArray& array =
                b.getOverlappingPairCache()->getOverlappingPairArray();
            for (int k = 0; k < array.size(); ++k) {
                const size_t a = indexOf(array[k].m_pProxy0), c = indexOf(array[k].m_pProxy1);
                pairs.insert({std::min(a, c), std::max(a, c)});
            }
            return pairs;
        };
        const auto overlap = [&](size_t a, size_t b) {
            return TestAabbAgainstAabb2(entries[a].Lo, entries[a].Hi, entries[b].Lo, entries[b].Hi);
        };
        const auto gridPairs = pairsOf(grid);
        std::set<std::pair<size_t, size_t>> bulletPairs;
        for (const auto& p : pairsOf(tree)) {
            if (overlap(p.first, p.second)) {
                bulletPairs.insert(p);
            } else {
                ++treeOnly;
            }
        }
        std::set<std::pair<size_t, size_t>> bruteForce;
        for (size_t a = 0; a < entries.size(); ++a) {
            if (!entries[a].Live() || entries[a].Still) {
                continue;
            }
            for (size_t b = 0; b < entries.size(); ++b) {
                if (b != a && entries[b].Live() && overlap(a, b)) {
                    bruteForce.insert({std::min(a, b), std::max(a, b)});
                }
            }
        }
        ASSERT_EQ(gridPairs, bulletPairs) << "step " << step;
        ASSERT_EQ(gridPairs, bruteForce) << "step " << step;
        compared += static_cast<long long>(gridPairs.size());
    }
    EXPECT_GT(compared, 3000);
    std::printf("broadphase steps=300 pairs_compared=%lld tree_pairs_without_overlap=%lld\n",
                compared, treeOnly);
    // Bullet's tree leaves its proxies to whoever made them (a world removes its bodies).
    for (Entry& e : entries) {
        if (e.Live()) {
            remove(e);
        }
    }
}

}  // namespace
