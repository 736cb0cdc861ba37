// Robot brain: state switches, chase decisions, hole avoidance and the off-screen gift, on a
// fake digger and a fake battle with scripted draws.
#include "game/battle/robots/AIBrain.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <cmath>
#include <deque>
#include <functional>
#include <random>

#include "engine/core/Log.h"

namespace game {
namespace {

struct FakeBody : AIBody {
    int Id = 0;
    int Level = 1;
    glm::vec3 Pos{0.0f};
    glm::vec3 Fwd{0.0f, 0.0f, 1.0f};
    glm::vec3 Dir{0.0f};
    int CheatTotal = 0;
    std::vector<int> Gifts;

    int PId() const override { return Id; }
    int CurLvId() const override { return Level; }
    glm::vec3 Position() const override { return Pos; }
    glm::vec3 Forward() const override { return Fwd; }
    glm::vec3 MoveDir() const override { return Dir; }
    void SetMoveDir(const glm::vec3& d) override { Dir = d; }
    void DoCheatExp(int exp) override {
        CheatTotal += exp;
        Gifts.push_back(exp);
    }
    std::string ObjectName() const override { return "Robot"; }
};

// Draws come from the scripted queues first, then from a fixed-seed generator with the same
// end rules as the game's.
struct FakeWorld : AIWorld {
    std::vector<AIBody*> Bodies;
    std::function<bool(float, float)> Hole = [](float, float) { return false; };
    bool OnScreen = false;
    glm::vec3 Middle{20.0f, 0.0f, 20.0f};
    float Scale = 1.0f;
    std::deque<int> Ints;
    std::deque<float> Floats;
    std::mt19937 Gen{7};
    int FloatDraws = 0;
    int IntDraws = 0;

    std::vector<AIBody*> PlayersByRadius(int me, const glm::vec3& pos, float radius) override {
        std::vector<AIBody*> out;
        for (auto* b : Bodies) {
            if (b->PId() != me && glm::length(b->Position() - pos) <= radius) {
                out.push_back(b);
            }
        }
        return out;
    }
    bool IsHole(float x, float z) override { return Hole(x, z); }
    glm::vec3 MapMiddle() const override { return Middle; }
    bool IsOnScreen(const glm::vec3&) override { return OnScreen; }
    float TimeScale() const override { return Scale; }
    float RangeFloat(float a, float b) override {
        ++FloatDraws;
        if (!Floats.empty()) {
            float v = Floats.front();
            Floats.pop_front();
            return v;
        }
        return a + (b - a) * static_cast<float>(Gen() % 1000001) / 1000000.0f;
    }
    int RangeInt(int a, int b) override {
        ++IntDraws;
        if (!Ints.empty()) {
            int v = Ints.front();
            Ints.pop_front();
            return v;
        }
        return b <= a ? a : a + static_cast<int>(Gen() % static_cast<unsigned>(b - a));
    }
};

struct BrainFixture : ::testing::Test {
    FakeBody robot;
    FakeWorld world;
    AIBrain brain;

    void Start(const RobotCfgEntry& profile) {
        robot.Pos = {10.0f, 0.0f, 10.0f};
        world.Bodies.push_back(&robot);
        brain.World = &world;
        brain.InitAI(&profile);
        brain.Player = &robot;
        brain.BrainActive = true;
        brain.TransitionToState("Dig");
    }
    std::string State() const {
        return brain.CurrentState() ? brain.CurrentState()->StateName() : "<none>";
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) {
            brain.DoUpdate();
        }
    }
};

TEST_F(BrainFixture, ChaseStartsWithANeighbourAndEndsAfterItsDuration) {
    RobotCfgEntry profile;
    profile.ChaseFrequency = 0.1f;
    profile.ChaseViewDistance = 5.0f;
    profile.ChaseDuration = 0.5f;
    profile.ChaseLvExtProbDic = std::vector<CfgKVItem>{{1, 100}};  // always chase
    FakeBody other;
    other.Id = 7;
    other.Pos = {12.0f, 0.0f, 10.0f};
    world.Bodies.push_back(&other);
    Start(profile);
    ASSERT_EQ(State(), "Dig");

    int stepsToChase = 0;
    while (State() == "Dig" && stepsToChase < 100) {
        brain.DoUpdate();
        ++stepsToChase;
    }
    EXPECT_EQ(State(), "Chase");
    EXPECT_EQ(stepsToChase, 5);  // 0.1 s of 0.02 s steps
    EXPECT_EQ(brain.CurChasePlayer, &other);

    // The chase runs its full duration even when the chased digger walks out of view.
    other.Pos = {100.0f, 0.0f, 100.0f};
    int chaseSteps = 0;
    while (State() == "Chase" && chaseSteps < 100) {
        brain.DoUpdate();
        ++chaseSteps;
    }
    EXPECT_EQ(State(), "Dig");
    EXPECT_NEAR(chaseSteps, 25, 1);
}

TEST_F(BrainFixture, NobodyInViewKeepsDigging) {
    RobotCfgEntry profile;
    profile.ChaseLvExtProbDic = std::vector<CfgKVItem>{{1, 100}};
    FakeBody far;
    far.Id = 3;
    far.Pos = {30.0f, 0.0f, 30.0f};
    world.Bodies.push_back(&far);
    Start(profile);
    Steps(500);
    EXPECT_EQ(State(), "Dig");
}

TEST_F(BrainFixture, InHoleAndBackToDig) {
    Start(RobotCfgEntry{});
    brain.TransitionToState("InHole");
    EXPECT_EQ(State(), "InHole");
    // The first in-hole step draws a fresh random direction at once (x then z, not normalised).
    world.Floats = {0.5f, -0.25f, 2.0f};
    brain.DoUpdate();
    EXPECT_FLOAT_EQ(robot.Dir.x, 0.5f);
    EXPECT_FLOAT_EQ(robot.Dir.z, -0.25f);
    brain.TransitionToState("Dig");
    EXPECT_EQ(State(), "Dig");
}

TEST_F(BrainFixture, TransitionToTheCurrentStateDoesNotReEnterIt) {
    Start(RobotCfgEntry{});
    const int draws = world.FloatDraws;
    brain.TransitionToState("Dig");
    EXPECT_EQ(world.FloatDraws, draws);  // Dig's entry timers are not redrawn
}

TEST_F(BrainFixture, UnknownStateIsLoggedAndTheBrainIdles) {
    Start(RobotCfgEntry{});
    engine::LogCapture log;
    brain.TransitionToState("Dance");
    EXPECT_EQ(brain.CurrentState(), nullptr);
    EXPECT_TRUE(log.Contains("You're trying to transition to state 'Dance' in Robot's AI Brain"));
    const glm::vec3 before = robot.Dir;
    Steps(10);
    EXPECT_EQ(robot.Dir, before);
}

TEST(AIBrainInit, MissingProfileIsLoggedAndDefaultsStay) {
    FakeWorld world;
    AIBrain brain;
    brain.World = &world;
    engine::LogCapture log;
    brain.InitAI(nullptr);
    EXPECT_EQ(log.Count("机器人配置错误!"), 1);
    EXPECT_EQ(brain.StateList.size(), 3u);
    EXPECT_FLOAT_EQ(brain.CfgChaseFrequency, 0.2f);
    EXPECT_EQ(brain.CfgCheatExpMaxCnt, 5);
    EXPECT_EQ(brain.CheatDelay(), 0.0f);
    EXPECT_EQ(brain.CheatWaited(), 0.0f);
}

TEST_F(BrainFixture, ChanceByLevelFallsBackToTenPercent) {
    struct Case {
        std::vector<CfgKVItem> Dic;
        int Level;
        int Expected;
    };
    const std::vector<Case> cases = {
        {{}, 1, 10},
        {std::vector<CfgKVItem>{{1, 40}, {2, 70}}, 2, 70},
        {std::vector<CfgKVItem>{{1, 40}, {1, 90}}, 1, 40},  // first match wins
        {std::vector<CfgKVItem>{{1, 40}}, 5, 10},
    };
    for (const auto& c : cases) {
        RobotCfgEntry profile;
        profile.ChaseLvExtProbDic = c.Dic;
        robot.Level = c.Level;
        brain.World = &world;
        brain.Player = &robot;
        brain.InitAI(&profile);
        auto* dig = dynamic_cast<DigAIState*>(brain.FindState("Dig"));
        ASSERT_NE(dig, nullptr);
        EXPECT_EQ(dig->ChaseProbability(), c.Expected) << "level " << c.Level;
    }
}

TEST_F(BrainFixture, BoxedInByHolesHeadsForTheMiddleOfTheMap) {
    Start(RobotCfgEntry{});
    world.Hole = [](float, float) { return true; };
    brain.DoUpdate();
    // From (10, 10) toward the middle (20, 20), not toward the corner at the origin.
    const glm::vec3 expected = glm::normalize(glm::vec3(10.0f, 0.0f, 10.0f));
    EXPECT_NEAR(robot.Dir.x, expected.x, 1e-5f);
    EXPECT_NEAR(robot.Dir.z, expected.z, 1e-5f);

    // Standing on the middle itself: the direction stays as it was instead of turning to NaN.
    robot.Pos = world.Middle;
    robot.Dir = {1.0f, 0.0f, 0.0f};
    brain.DoUpdate();
    EXPECT_EQ(robot.Dir, glm::vec3(1.0f, 0.0f, 0.0f));
}

TEST_F(BrainFixture, HoleAheadTurnsToTheFirstFreeHeading) {
    Start(RobotCfgEntry{});
    // Holes everywhere with z > 10.5: the headings 0, 36 and 72 degrees end in holes, 108 is
    // the first free one (it points mostly to the right, +x).
    world.Hole = [](float, float z) { return z > 10.5f; };
    brain.DoUpdate();
    const glm::vec3 heading = RotateAboutY({0.0f, 0.0f, 1.0f}, 108.0f);
    EXPECT_NEAR(robot.Dir.x, heading.x, 1e-5f);
    EXPECT_NEAR(robot.Dir.z, heading.z, 1e-5f);
    EXPECT_GT(robot.Dir.x, 0.9f);
}

TEST(AIRotate, PositiveAnglesTurnRight) {
    const glm::vec3 r = RotateAboutY({0.0f, 0.0f, 1.0f}, 90.0f);
    EXPECT_NEAR(r.x, 1.0f, 1e-6f);
    EXPECT_NEAR(r.z, 0.0f, 1e-6f);
}

TEST_F(BrainFixture, FreeExperienceOnlyOffScreenAfterTheDelay) {
    RobotCfgEntry profile;
    profile.CheatBeginDelay = 2.0f;
    profile.CheatMinInterval = 0.5f;
    profile.CheatMaxInterval = 1.0f;
    profile.CheatExpMinCnt = 2;
    profile.CheatExpMaxCnt = 4;
    Start(profile);

    world.OnScreen = true;
    Steps(500);  // 10 s on screen
    EXPECT_EQ(robot.CheatTotal, 0);

    AIBrain fresh;
    FakeBody other;
    other.Pos = {10.0f, 0.0f, 10.0f};
    FakeWorld offWorld;
    fresh.World = &offWorld;
    fresh.InitAI(&profile);
    fresh.Player = &other;
    fresh.BrainActive = true;
    fresh.TransitionToState("Dig");
    for (int i = 0; i < 99; ++i) {  // just short of 2 s
        fresh.DoUpdate();
    }
    EXPECT_TRUE(other.Gifts.empty());
    for (int i = 0; i < 2000; ++i) {  // 40 s more
        fresh.DoUpdate();
    }
    ASSERT_GE(other.Gifts.size(), 38u);  // one gift every 0.5 to 1 s
    ASSERT_LE(other.Gifts.size(), 81u);
    bool sawMin = false, sawMax = false;
    for (int g : other.Gifts) {
        EXPECT_GE(g, 2);
        EXPECT_LE(g, 4);
        sawMin |= g == 2;
        sawMax |= g == 4;
    }
    EXPECT_TRUE(sawMin && sawMax);  // both ends of the authored range are given
}

TEST_F(BrainFixture, NoGiftWhileChasingOrFrozen) {
    RobotCfgEntry profile;
    profile.CheatBeginDelay = 0.0f;
    profile.ChaseDuration = 1000.0f;
    Start(profile);
    brain.TransitionToState("Chase");
    Steps(500);
    EXPECT_EQ(robot.CheatTotal, 0);
    // Time scale 0 stops the brain entirely.
    brain.TransitionToState("Dig");
    world.Scale = 0.0f;
    const glm::vec3 before = robot.Dir;
    Steps(500);
    EXPECT_EQ(robot.CheatTotal, 0);
    EXPECT_EQ(robot.Dir, before);
    // Back to normal time: the waited time ran out during the chase, so the first Dig step
    // gives at once.
    world.Scale = 1.0f;
    brain.DoUpdate();
    EXPECT_GT(robot.CheatTotal, 0);
}

}  // namespace
}  // namespace game
