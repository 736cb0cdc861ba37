#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/battle/world/DigShape.h"

namespace {

using game::ClipBounds;
using game::DigLine;
using game::DigShape;
using game::IntPoint;

glm::vec2 F(const IntPoint& p) {
    return game::VectorEx::ToVector2f(p);
}

// Replays fixed draws and records what was asked for.
struct ScriptedDraws {
    std::vector<int> ints;
    std::vector<float> floats;
    std::string log;
    size_t nextInt = 0;
    size_t nextFloat = 0;

    game::TrackDraws Bind() {
        return {[this](int a, int b) {
                    log += "i(" + std::to_string(a) + "," + std::to_string(b) + ")";
                    return ints[nextInt++ % ints.size()];
                },
                [this](float, float) {
                    log += "f";
                    return floats[nextFloat++ % floats.size()];
                }};
    }
};

TEST(DigShape, DiscStartsBelowTheCentreAndRunsClockwise) {
    DigShape shape;
    shape.DigRadius = 0.5f;
    shape.BuildVertices(glm::vec2(3, 4));
    const auto& v = shape.GetVertices();
    ASSERT_EQ(v.size(), 12u);
    EXPECT_NEAR(F(v[0]).x, 3.0f, 1e-4);
    EXPECT_NEAR(F(v[0]).y, 3.5f, 1e-4);
    EXPECT_LT(game::SignedArea2(v), 0);  // clockwise with x right, z up
}

TEST(DigShape, CapsuleAlongXHasFourteenPointsFromTheBackCap) {
    DigShape shape;
    shape.DigRadius = 0.5f;
    shape.BuildVertices(glm::vec2(1, 1), glm::vec2(2, 1));
    const auto& v = shape.GetVertices();
    ASSERT_EQ(v.size(), 14u);
    EXPECT_NEAR(F(v[0]).x, 1.0f, 1e-4);  // begin + (0, −r)
    EXPECT_NEAR(F(v[0]).y, 0.5f, 1e-4);
    EXPECT_NEAR(F(v[3]).x, 0.5f, 1e-4);  // begin-cap midpoint: begin + (−r, 0)
    EXPECT_NEAR(F(v[3]).y, 1.0f, 1e-4);
    EXPECT_NEAR(F(v[10]).x, 2.5f, 1e-4);  // end-cap midpoint: end + (r, 0)
    EXPECT_LT(game::SignedArea2(v), 0);
}

TEST(DigShape, TrackMarksFollowTheProbabilitiesAndDrawOrder) {
    struct Case {
        const char* name;
        float left;
        float right;
        int draw;
        std::string wantLog;
        size_t wantMarks;
    };
    const Case cases[] = {
        {"never", 0, 0, 0, "i(0,100)i(0,100)i(0,100)i(0,100)", 0},
        // Left only: the first point of each cap (the either-side rule).
        {"left only", 100, 0, 50, "i(0,100)fi(0,100)i(0,100)fi(0,100)", 2},
        {"right always", 0, 100, 99, "i(0,100)fi(0,100)fi(0,100)fi(0,100)f", 4},
    };
    for (const Case& c : cases) {
        ScriptedDraws draws;
        draws.ints = {c.draw};
        draws.floats = {0.25f};
        DigShape shape;
        shape.LeftTrackProbability = c.left;
        shape.RightTrackProbability = c.right;
        shape.TrackRadius = 0.6f;
        shape.TrackRadiusOffset = 0.5f;
        shape.Draws = draws.Bind();
        const auto& marks = shape.BuildVertices(glm::vec2(1, 1), glm::vec2(2, 1));
        EXPECT_EQ(draws.log, c.wantLog) << c.name;
        ASSERT_EQ(marks.size(), c.wantMarks) << c.name;
        if (c.wantMarks == 2) {
            // Beside begin, on the −z side, at track radius plus the drawn offset.
            EXPECT_NEAR(marks[0].x, 1.0f, 1e-4) << c.name;
            EXPECT_NEAR(marks[0].z, 1.0f - 0.85f, 1e-4) << c.name;
            EXPECT_NEAR(marks[1].x, 2.0f, 1e-4) << c.name;
            EXPECT_NEAR(marks[1].z, 1.0f + 0.85f, 1e-4) << c.name;
        }
    }
}

TEST(DigShape, BoundsAndOverlapFollowTheMoveFlag) {
    DigShape shape;
    shape.DigRadius = 0.5f;
    // Fresh: nothing.
    EXPECT_FALSE(shape.CheckBlockOverlapping({0.5f, 0.5f}, 1));
    EXPECT_EQ(shape.GetBounds().UpperPoint, glm::vec2(0));

    // Disc: a square test around the dig point.
    shape.SetMoveFlag(DigShape::Disc);
    shape.SetCurrentDigPos({3.5f, 3.5f});
    EXPECT_EQ(shape.GetBounds().LowerPoint, glm::vec2(3.0f));
    EXPECT_TRUE(shape.CheckBlockOverlapping({4.4f, 4.4f}, 1));
    EXPECT_FALSE(shape.CheckBlockOverlapping({4.5f, 3.5f}, 1));  // only touching
    EXPECT_FALSE(shape.CheckBlockOverlapping({5.5f, 3.5f}, 1));

    // Capsule along +x: distance to the line minus radius minus size / dividend.
    shape.SetMoveFlag(DigShape::Capsule);
    shape.SetPreviousDigPos({1, 1});
    shape.SetCurrentDigPos({2, 1});
    shape.BuildVertices(glm::vec2(1, 1), glm::vec2(2, 1));
    const ClipBounds b = shape.GetBounds();
    EXPECT_EQ(b.LowerPoint, glm::vec2(0.5f, 0.5f));
    EXPECT_EQ(b.UpperPoint, glm::vec2(2.5f, 1.5f));
    const float dividend = shape.Line().dividend;
    EXPECT_NEAR(dividend, std::cos(45 * M_PI / 180) * 5 / 7, 1e-5);
    const float reach = 0.5f + 1 / dividend;  // ≈ 2.48
    EXPECT_TRUE(shape.CheckBlockOverlapping({1.5f, 1 + reach - 0.05f}, 1));
    EXPECT_FALSE(shape.CheckBlockOverlapping({1.5f, 1 + reach + 0.05f}, 1));
}

TEST(DigShape, DigLineAnglesAndDividends) {
    struct Case {
        glm::vec2 d;
        float angle;
    };
    const Case cases[] = {{{1, 0}, 0}, {{0, 1}, 90}, {{-1, 0}, 180}, {{1, 1}, 45}, {{1, -1}, -45}};
    for (const Case& c : cases) {
        const DigLine line(glm::vec2(0), c.d);
        EXPECT_NEAR(line.angle, c.angle, 1e-3) << c.d.x << "," << c.d.y;
        EXPECT_GE(line.dividend, 0.0f);
        EXPECT_LE(line.dividend, 0.71428573f + 1e-6f);
        EXPECT_NEAR(line.GetDistance(c.d * 0.5f), 0.0f, 1e-6);
    }
    // A zero-length segment stays finite and lets every block in the bounds pass.
    const DigLine flat(glm::vec2(1), glm::vec2(1));
    EXPECT_TRUE(std::isfinite(flat.c) && std::isfinite(flat.dividend));
}

}  // namespace

namespace {

// Records what the path asked for.
struct RecordingSink : game::DigPathSink {
    struct Carve {
        size_t points;
        int flag;
        glm::vec2 from;
        glm::vec2 to;
    };
    std::vector<Carve> carves;
    int fx = 0;
    int trackCalls = 0;
    void Carve(const DigShape& s) override {
        carves.push_back(
            {s.GetVertices().size(), s.MoveFlagValue(), s.PreviousDigPos(), s.CurrentDigPos()});
    }
    void PlayDigFx() override { ++fx; }
    void SpawnTrack(const std::vector<glm::vec3>&) override { ++trackCalls; }
};

TEST(DigShapePath, DiscFirstThenCapsulesOnceFarEnough) {
    DigShape shape;
    RecordingSink sink;
    shape.UpdatePath({1, 1}, 0.02f, true, sink);
    ASSERT_EQ(sink.carves.size(), 1u);
    EXPECT_EQ(sink.carves[0].points, 12u);
    EXPECT_EQ(sink.carves[0].flag, DigShape::Disc);
    EXPECT_EQ(sink.trackCalls, 0);

    shape.UpdatePath({1.3f, 1}, 0.02f, true, sink);
    ASSERT_EQ(sink.carves.size(), 2u);
    EXPECT_EQ(sink.carves[1].points, 14u);
    EXPECT_EQ(sink.carves[1].from, glm::vec2(1, 1));  // from the disc's centre

    // Steps of 0.15: nothing, then one capsule spanning 0.3.
    shape.UpdatePath({1.45f, 1}, 0.02f, true, sink);
    EXPECT_EQ(sink.carves.size(), 2u);
    shape.UpdatePath({1.6f, 1}, 0.02f, true, sink);
    ASSERT_EQ(sink.carves.size(), 3u);
    EXPECT_NEAR(sink.carves[2].to.x - sink.carves[2].from.x, 0.3f, 1e-5);

    // A pause keeps the last carve point: the next move is a capsule, not a disc.
    shape.UpdatePath({2.0f, 1}, 0.02f, true, sink);
    EXPECT_EQ(sink.carves.back().flag, DigShape::Capsule);
    EXPECT_EQ(sink.carves.back().from, glm::vec2(1.6f, 1));

    // After a fall or death the digger starts afresh with a disc.
    shape.SetMoveFlag(DigShape::Fresh);
    shape.UpdatePath({5, 5}, 0.02f, true, sink);
    EXPECT_EQ(sink.carves.back().points, 12u);
}

TEST(DigShapePath, DigEffectAtMostEveryTenthOfASecond) {
    struct Case {
        const char* name;
        float step;
        bool hasFxPoint;
        int wantFx;
    };
    // 20 capsules; with 0.02 s steps the effect plays on capsules 1, 6, 11, 16 (the interval
    // falls by 0.02 per carving step and needs to reach 0).
    const Case cases[] = {{"short steps", 0.02f, true, 4},
                          {"long steps", 0.2f, true, 20},
                          {"no effect point", 0.02f, false, 0}};
    for (const Case& c : cases) {
        DigShape shape;
        RecordingSink sink;
        shape.UpdatePath({0, 0}, c.step, c.hasFxPoint, sink);
        for (int i = 1; i <= 20; ++i) {
            shape.UpdatePath({0.3f * i, 0}, c.step, c.hasFxPoint, sink);
        }
        EXPECT_EQ(sink.fx, c.wantFx) << c.name;
        EXPECT_EQ(sink.trackCalls, 20) << c.name;
    }
}

}  // namespace
