// Camera pull-back by level, its animation, the windowless on-screen test and stick input.
#include "game/battle/view/CameraView.h"

#include <gtest/gtest.h>

namespace game {
namespace {

// Compares two vectors component by component to pin how the camera offset grows with level, how a
// change of offset is animated, and where world points land in the viewport. The level gives an
// offset, the animation moves from the present offset to a new one, and the view is framed on a
// target with that offset before it can answer on-screen questions. An eps of 0 demands an exact
// match, which the tests use where a value must land on its target and not merely approach it.
void ExpectNear(const glm::vec3& a, const glm::vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(CameraView, OffsetByLevel) {
    const CameraSettings s;
    ExpectNear(OffsetForLevel(s, 1), {0.0f, 6.974f, -14.12f});
    ExpectNear(OffsetForLevel(s, 10), s.MaxOffset);
    ExpectNear(OffsetForLevel(s, 15), s.MaxOffset);
    // Levels outside the range clamp: 15 gives the same offset as 10, and -3 gives the smallest
    // one.
    ExpectNear(OffsetForLevel(s, -3), s.MinOffset);
}

TEST(CameraView, SecondLevelChangeStartsFromWhereTheFirstGot) {
    CameraOffsetAnimation anim({0.0f, 0.0f, 0.0f});
    anim.Start({10.0f, 0.0f, 0.0f}, 0.2f);
    anim.Tick(0.1f);  // timer 0.1 -> offset half way on the next tick
    // A tick sets the offset from the timer as it stood before the tick, so two ticks of 0.1 s in
    // a 0.2 s move reach 5 and not 10.
    anim.Tick(0.1f);
    ExpectNear(anim.Offset(), {5.0f, 0.0f, 0.0f});
    anim.Start({0.0f, 10.0f, 0.0f}, 0.2f);
    // Restarting takes the present offset as the new start, so the camera does not jump when
    // levels come quickly.
    ExpectNear(anim.Offset(), {5.0f, 0.0f, 0.0f});
    // 0.2 s takes about 13 ticks at 60 a second; the cap of 20 keeps an animation that fails to
    // end from hanging the test.
    for (int i = 0; i < 20 && anim.Running(); ++i) {
        anim.Tick(1.0f / 60.0f);
    }
    EXPECT_FALSE(anim.Running());
    ExpectNear(anim.Offset(), {0.0f, 10.0f, 0.0f}, 0.0f);
}

TEST(CameraView, AnAnimationOfNoLengthSnapsToItsTarget) {
    for (const float duration : {0.0f, -1.0f}) {
        CameraOffsetAnimation anim({0.0f, 0.0f, 0.0f});
        anim.Start({0.0f, 4.0f, -8.0f}, duration);
        // The target is reached in Start itself, before a tick, and the tick below must not move
        // it away.
        ExpectNear(anim.Offset(), {0.0f, 4.0f, -8.0f}, 0.0f);
        anim.Tick(1.0f / 60.0f);
        EXPECT_FALSE(anim.Running()) << duration;
        ExpectNear(anim.Offset(), {0.0f, 4.0f, -8.0f}, 0.0f);
    }
}

TEST(CameraView, LevelsBelowTenBlendInFractions) {
    // An integer level / 10 would pin every level from 1 to 9 to the start offset.
    const CameraSettings s;
    EXPECT_GT(OffsetForLevel(s, 5).y, OffsetForLevel(s, 4).y);
    ExpectNear(OffsetForLevel(s, 5), (s.MinOffset + s.MaxOffset) * 0.5f);
}

TEST(CameraView, OnScreenFollowsTheCameraNotAWindow) {
    const CameraSettings s;
    CameraView view;
    const glm::vec3 master{20.0f, 0.0f, 20.0f};
    // The level 1 offset puts the camera near (20, 7, 5.9), so the case 20 units back, at z = 0,
    // lies behind it.
    view.Frame(s, master, OffsetForLevel(s, 1));
    struct Case {
        glm::vec3 Pos;
        bool OnScreen;
    };
    const Case cases[] = {
        {master, true},
        {master + glm::vec3(3.0f, 0.0f, 4.0f), true},
        {master + glm::vec3(0.0f, 0.0f, -20.0f), false},  // behind the camera
        {master + glm::vec3(40.0f, 0.0f, 0.0f), false},   // far to the side
        {master + glm::vec3(0.0f, 40.0f, 0.0f), false},   // above the top edge
    };
    for (const auto& c : cases) {
        EXPECT_EQ(view.IsOnScreen(c.Pos), c.OnScreen)
            << c.Pos.x << "," << c.Pos.y << "," << c.Pos.z;
    }
    const glm::vec3 centre = view.WorldToViewport(master);
    EXPECT_NEAR(centre.x, 0.5f, 1e-4f);
    EXPECT_NEAR(centre.y, 0.5f, 1e-4f);
    EXPECT_GT(centre.z, 0.0f);
    // Steering right (+x) moves right on screen; ahead (+z) moves up.
    EXPECT_GT(view.WorldToViewport(master + glm::vec3(2.0f, 0.0f, 0.0f)).x, 0.5f);
    EXPECT_GT(view.WorldToViewport(master + glm::vec3(0.0f, 0.0f, 2.0f)).y, 0.5f);
}

TEST(CameraView, StickGivesUnitDirectionOrZero) {
    // Length 0.5 is scaled up to 1, and the stick's second axis becomes world z.
    ExpectNear(StickToGroundDirection(0.3f, 0.4f), {0.6f, 0.0f, 0.8f});
    ExpectNear(StickToGroundDirection(0.0f, 0.0f), {0.0f, 0.0f, 0.0f}, 0.0f);
    // A push this small counts as no direction; it is not stretched to unit length.
    ExpectNear(StickToGroundDirection(0.000001f, 0.0f), {0.0f, 0.0f, 0.0f}, 0.0f);
}

}  // namespace
}  // namespace game
