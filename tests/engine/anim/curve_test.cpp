// Keyframed curves: Hermite evaluation, holding outside the keys, the authored form.
#include "engine/anim/Curve.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(AnimationCurve, PassesThroughKeysAndHoldsOutsideThem) {
    // Each key is time, value, tangent in and tangent out.
    const AnimationCurve curve(
        {{0.0f, 1.0f, 0.0f, 0.0f}, {0.1f, 0.8f, 0.0f, 0.0f}, {0.3f, 1.0f, 0.0f, 0.0f}});
    EXPECT_FLOAT_EQ(curve.Evaluate(-1.0f), 1.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(0.1f), 0.8f);
    EXPECT_FLOAT_EQ(curve.Evaluate(5.0f), 1.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(0.05f), 0.9f);  // flat tangents: halfway is the mean
    EXPECT_FLOAT_EQ(curve.Length(), 0.3f);
    // A curve without keys evaluates to 0 and does not fail.
    EXPECT_FLOAT_EQ(AnimationCurve().Evaluate(1.0f), 0.0f);
}

TEST(AnimationCurve, LinearTangentsGiveAStraightLine) {
    // Tangents are slopes: from 0 to 2 in one second is a slope of 2, and with that at both ends
    // the Hermite curve has no bend left.
    const AnimationCurve line({{0.0f, 0.0f, 2.0f, 2.0f}, {1.0f, 2.0f, 2.0f, 2.0f}});
    for (float t : {0.25f, 0.5f, 0.75f}) {
        EXPECT_NEAR(line.Evaluate(t), 2.0f * t, 1e-6f);
    }
}

TEST(AnimationCurve, AuthoredKeysParseAndBadOnesAreNamed) {
    AnimationCurve curve;
    std::string error;
    ASSERT_TRUE(AnimationCurve::FromJson(nlohmann::json::parse("[[0,1],[0.1,0.85],[0.2,1]]"), curve,
                                         error));
    EXPECT_EQ(curve.KeyCount(), 3u);
    EXPECT_FLOAT_EQ(curve.Evaluate(0.1f), 0.85f);
    EXPECT_FALSE(AnimationCurve::FromJson(nlohmann::json::parse("[[0,1],[0.1]]"), curve, error));
    // Keys are counted from 0, so the second entry, which lacks its value, is key 1.
    EXPECT_EQ(error, "key 1 is not [time, value] or [time, value, in, out]");
    // Valid JSON that is not a list of keys is refused as well.
    EXPECT_FALSE(AnimationCurve::FromJson(nlohmann::json::parse("{}"), curve, error));
}

}  // namespace
}  // namespace engine
