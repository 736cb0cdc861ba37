// Map dressing: when a standing tree comes between the follow camera and the player's digger
// (and must be drawn see-through).
#include "game/battle/view/MapView.h"

#include <gtest/gtest.h>

namespace game {
namespace {

TEST(TreeView, ATreeHidesTheDiggerOnlyInsideTheSightLineAndBelowIt) {
    // The follow camera's place behind and above a digger at the origin.
    const glm::vec3 camera(0.0f, 7.0f, -14.0f);
    const glm::vec3 target(0.0f, 0.5f, 0.0f);
    struct Case {
        glm::vec3 Tree;
        float Height;
        bool Hides;
        const char* Why;
    };
    const Case cases[] = {
        {{0.0f, 0.0f, -3.0f}, 3.0f, true, "just in front of the digger"},
        {{0.8f, 0.0f, -3.0f}, 3.0f, true, "its crown still reaches the line"},
        {{2.0f, 0.0f, -3.0f}, 3.0f, false, "beside the line"},
        {{0.0f, 0.0f, -10.0f}, 3.0f, false, "near the camera, the line passes over it"},
        {{0.0f, 0.0f, -10.0f}, 6.0f, true, "a tall tree near the camera"},
        {{0.0f, 0.0f, 2.0f}, 3.0f, false, "beyond the digger"},
        {{0.0f, 0.0f, -20.0f}, 30.0f, false, "behind the camera"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TreeHidesTarget(camera, target, c.Tree, 1.0f, c.Height), c.Hides) << c.Why;
    }
    EXPECT_FALSE(TreeHidesTarget(target, target, target, 1.0f, 3.0f)) << "no sight line";
}

}  // namespace
}  // namespace game
