// Canvas scaling for wide, tall, resized and minimised windows, the UI scale setting, sort
// order and the safe area.
#include "engine/ui/Canvas.h"

#include <gtest/gtest.h>

#include "UiFixture.h"

namespace engine::ui::uitest {
namespace {

using CanvasTest = UiFixture;

// Checks how a canvas turns logical pixels into window pixels, and where nodes end up as a result.
// The scale comes from the window size against a 1280 x 720 reference, times the UI scale; layout
// then multiplies sizes and offsets by it. ScaleFactor takes a viewport directly, while rectangles
// and quads are read after a layout run through CollectUi, which SetViewport and Draw call.
TEST_F(CanvasTest, ScaleFactorFollowsTheWindowAgainstTheReferenceResolution) {
    struct Case {
        const char* Name;
        ScreenMatchMode Mode;
        glm::ivec2 Size;
        float UiScale;
        float Want;
    };
    // Expand takes the smaller of the two side ratios and Shrink the larger: 720 x 1280 gives
    // min(0.5625, 1.78), and 1920 x 1080 gives 1.5 x 1.25 = 1.875. The blend averages the
    // logarithms of 2 and 1, which is the square root of 2.
    const std::vector<Case> cases = {
        {"reference", ScreenMatchMode::Expand, {1280, 720}, 1.0f, 1.0f},
        {"double", ScreenMatchMode::Expand, {2560, 1440}, 1.0f, 2.0f},
        {"half", ScreenMatchMode::Expand, {640, 360}, 1.0f, 0.5f},
        {"wide keeps the height", ScreenMatchMode::Expand, {2560, 720}, 1.0f, 1.0f},
        {"tall keeps the width", ScreenMatchMode::Expand, {720, 1280}, 1.0f, 0.5625f},
        {"ui scale on top", ScreenMatchMode::Expand, {1920, 1080}, 1.25f, 1.875f},
        {"shrink covers", ScreenMatchMode::Shrink, {2560, 720}, 1.0f, 2.0f},
        {"match blends in log space",
         ScreenMatchMode::MatchWidthOrHeight,
         {2560, 720},
         1.0f,
         std::sqrt(2.0f)},
    };
    Canvas* canvas = MakeCanvas()->GetComponent<Canvas>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        canvas->MatchMode = c.Mode;
        UiViewport v;
        v.PixelSize = c.Size;
        v.UiScale = c.UiScale;
        EXPECT_NEAR(canvas->ScaleFactor(v), c.Want, 1e-4f);
    }
    UiViewport hiDpi;
    hiDpi.PixelSize = {2560, 1440};
    hiDpi.PixelScale = 2.0f;
    canvas->ScaleMode = CanvasScaleMode::ConstantPixelSize;
    EXPECT_FLOAT_EQ(canvas->ScaleFactor(hiDpi), 2.0f);
}

TEST_F(CanvasTest, WideAndTallWindowsKeepTheReferenceRectangleInside) {
    GameObject* canvas = MakeCanvas();
    GameObject* corner = MakeNode(canvas, "corner", {1, 1}, {200, 80}, {-20, -20});
    GameObject* centre = MakeNode(canvas, "centre", {0.5f, 0.5f}, {1280, 720});
    SetViewport({2560, 720});  // wide: logical 2560 x 720
    // Right edge 2560 - 20 and width 200 give x = 2340; bottom edge 720 - 20 and height 80 give y
    // = 620.
    ExpectRect(RectOf(corner), {2340, 620, 200, 80});
    ExpectRect(RectOf(centre), {640, 0, 1280, 720});
    SetViewport({720, 1280});  // tall: logical 1280 x 2275.6, scale 0.5625
    ExpectRect(RectOf(corner), {720 - 220 * 0.5625f, 1280 - 100 * 0.5625f, 112.5f, 45.0f});
    ExpectRect(RectOf(centre), {0, 640 - 202.5f, 720, 405});
}

TEST_F(CanvasTest, AMinimisedWindowDrawsAndHitsNothingAndDividesByNothing) {
    GameObject* canvas = MakeCanvas();
    Image* image = MakeImage(canvas, "image", {0.5f, 0.5f}, {100, 100});
    EXPECT_EQ(Draw().size(), 1u);
    // One zero side is enough to make the window empty, so each side is tried alone as well as
    // both.
    for (glm::ivec2 size : {glm::ivec2(0, 0), glm::ivec2(0, 720), glm::ivec2(1280, 0)}) {
        UiViewport empty;
        empty.PixelSize = size;
        EXPECT_EQ(canvas->GetComponent<Canvas>()->ScaleFactor(empty), 0.0f);
        std::vector<render::UiQuad> quads;
        CollectUi(quads, empty);
        EXPECT_TRUE(quads.empty());
        // Hands the empty viewport to the input hook too, with a press where the image was.
        viewport = empty;
        Frame({Move({640, 360}), Down({640, 360}), Up({640, 360})});
    }
    // Queries between frames keep the last real viewport, so they still answer.
    ExpectRect(RectOf(&image->GetGameObject()), {590, 310, 100, 100});
}

TEST_F(CanvasTest, HigherSortOrderDrawsLaterWhateverTheCreationOrder) {
    GameObject* top = MakeCanvas("top", 5);
    GameObject* bottom = MakeCanvas("bottom", -1);
    // The colours tell which canvas a quad came from.
    MakeImage(top, "a", {0.5f, 0.5f}, {10, 10})->Color = {1, 0, 0, 1};
    MakeImage(bottom, "b", {0.5f, 0.5f}, {10, 10})->Color = {0, 0, 1, 1};
    std::vector<render::UiQuad> quads = Draw();
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_EQ(quads[0].Color, glm::vec4(0, 0, 1, 1));
    EXPECT_EQ(quads[1].Color, glm::vec4(1, 0, 0, 1));
    top->SetActive(false);
    EXPECT_EQ(Draw().size(), 1u);
}

TEST_F(CanvasTest, SafeAreaFitsItsRectangleToTheReportedArea) {
    GameObject* canvas = MakeCanvas();
    GameObject* panel = GameObject::Create("panel", canvas);
    panel->AddComponent<RectTransform>()->Place({0, 0}, {10, 10});
    panel->AddComponent<SafeArea>();
    GameObject* child = MakeNode(panel, "child", {1, 0}, {100, 50});
    ExpectRect(RectOf(panel), {0, 0, 1280, 720});  // nothing reported: the whole window
    viewport.SafeArea = {88, 0, 1104, 690};
    viewport.UiScale = 1.5f;
    // Leaves SafeArea as set and runs the layout that the rectangles below are read from.
    SetViewport({1280, 720}, 1.5f);
    ExpectRect(RectOf(panel), {88, 0, 1104, 690});
    // The area is in window pixels and is not scaled, but the child is: 100 x 50 becomes 150 x 75,
    // ending at the area's right edge 88 + 1104 = 1192.
    ExpectRect(RectOf(child), {1192 - 150, 0, 150, 75});
}

}  // namespace
}  // namespace engine::ui::uitest
