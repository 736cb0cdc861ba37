// Rectangles through anchors, pivots, size deltas, nesting and scales; screen <-> local points.
#include "engine/ui/RectTransform.h"

#include <gtest/gtest.h>

#include "UiFixture.h"

namespace engine::ui::uitest {
namespace {

using RectTransformTest = UiFixture;

// Compares the pixel rectangles RectTransform computes with numbers worked out by hand. Trees of
// objects are built under a canvas and given anchors, pivots, sizes or scales, and RectOf then
// reports where each one lands; the conversion tests send a point through the same chain of scales
// and back. At 1280 x 720 one logical pixel is one screen pixel, with x running right and y
// running down from the top-left corner. A larger window scales the canvas, so the expected
// numbers grow with it.
TEST_F(RectTransformTest, AnchorsPivotAndSizeDeltaPlaceTheRectInItsParent) {
    struct Case {
        const char* Name;
        glm::vec2 AnchorMin, AnchorMax, Pivot, SizeDelta, Position;
        render::RectPx Want;
    };
    // The size is the anchor span times the parent size plus SizeDelta, and the pivot sits at its
    // own fraction of that span plus Position. For "stretched, offset" that gives 1280 - 40 = 1240
    // by 720 - 60 = 660, with the pivot at (640 - 10, 360 - 10) = (630, 350), so the corner is
    // (630 - 620, 350 - 330) = (10, 20).
    const std::vector<Case> cases = {
        {"centred",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {100, 50},
         {0, 0},
         {590, 335, 100, 50}},
        {"top-left", {0, 0}, {0, 0}, {0, 0}, {200, 100}, {10, 20}, {10, 20, 200, 100}},
        {"bottom-right", {1, 1}, {1, 1}, {1, 1}, {200, 100}, {-10, -20}, {1070, 600, 200, 100}},
        {"pivot apart from anchor",
         {1, 0},
         {1, 0},
         {0.5f, 0.5f},
         {100, 100},
         {0, 0},
         {1230, -50, 100, 100}},
        {"top bar", {0, 0}, {1, 0}, {0.5f, 0}, {-100, 80}, {0, 0}, {50, 0, 1180, 80}},
        {"stretched, offset",
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {-40, -60},
         {-10, -10},
         {10, 20, 1240, 660}},
    };
    GameObject* canvas = MakeCanvas();
    for (const Case& c : cases) {
        // Earlier cases stay on the canvas as siblings, which must not disturb the next one: a
        // rectangle depends on its parent, not on its neighbours.
        GameObject* o = GameObject::Create(c.Name, canvas);
        auto* rect = o->AddComponent<RectTransform>();
        rect->SetAnchors(c.AnchorMin, c.AnchorMax);
        rect->Pivot = c.Pivot;
        rect->SizeDelta = c.SizeDelta;
        rect->SetAnchoredPosition(c.Position);
        SCOPED_TRACE(c.Name);
        ExpectRect(RectOf(o), c.Want);
    }
}

TEST_F(RectTransformTest, StretchInsetsAndPlaceAreTheCommonSetUps) {
    GameObject* canvas = MakeCanvas();
    GameObject* panel = GameObject::Create("panel", canvas);
    // The first pair insets left and top, the second right and bottom: 1280 - 10 - 30 = 1240 and
    // 720 - 20 - 40 = 660.
    panel->AddComponent<RectTransform>()->Stretch({10, 20}, {30, 40});
    ExpectRect(RectOf(panel), {10, 20, 1240, 660});
    // The expected numbers hold because the node's pivot equals its anchor, so the badge hangs by
    // its own top-right corner from the panel's, at (1250, 20).
    GameObject* badge = MakeNode(panel, "badge", {1, 0}, {50, 30}, {-5, 5});
    ExpectRect(RectOf(badge), {1250 - 5 - 50, 20 + 5, 50, 30});
}

TEST_F(RectTransformTest, ChildrenFollowParentsAndScalesApplyAboutThePivot) {
    GameObject* canvas = MakeCanvas();
    GameObject* panel = MakeNode(canvas, "panel", {0, 0}, {400, 200}, {100, 100});
    GameObject* button = MakeNode(panel, "button", {0.5f, 0.5f}, {100, 40});
    ExpectRect(RectOf(button), {250, 180, 100, 40});
    // A press effect shrinks the button about its centre; its label shrinks with it.
    GameObject* label = GameObject::Create("label", button);
    // Insets are in the button's own units, so the label is 100 - 20 = 80 wide before scaling. At
    // half scale the insets shrink too: it starts at 275 + 5 = 280 and is 40 wide.
    label->AddComponent<RectTransform>()->Stretch({10, 0}, {10, 0});
    button->GetTransform().SetLocalScale({0.5f, 0.5f, 1.0f});
    ExpectRect(RectOf(button), {275, 190, 50, 20});
    ExpectRect(RectOf(label), {280, 190, 40, 20});
    // Doubling the window doubles everything (reference resolution 1280 x 720).
    SetViewport({2560, 1440});
    ExpectRect(RectOf(label), {560, 380, 80, 40});
}

TEST_F(RectTransformTest, APlainObjectUnderACanvasFillsItsParent) {
    GameObject* canvas = MakeCanvas();
    GameObject* panel = MakeNode(canvas, "panel", {0, 0}, {400, 200}, {100, 100});
    GameObject* group = GameObject::Create("group", panel);  // no rectangle of its own
    // The group passes the panel's area on unchanged, 100..500 by 100..300, so the child's
    // bottom-right corner lands on (500, 300).
    GameObject* child = MakeNode(group, "child", {1, 1}, {10, 10});
    EXPECT_EQ(group->GetComponent<RectTransform>(), nullptr);
    ExpectRect(RectOf(child), {490, 290, 10, 10});
}

TEST_F(RectTransformTest, ScreenPointsConvertToLocalPointsAndBackThroughScales) {
    SetViewport({1920, 1080});  // canvas scale 1.5
    GameObject* canvas = MakeCanvas();
    GameObject* hudRoot = GameObject::Create("hud", canvas);
    auto* root = hudRoot->AddComponent<RectTransform>();
    root->Stretch();
    hudRoot->GetTransform().SetLocalScale({0.8f, 0.8f, 1.0f});
    const glm::vec2 screen{1500.0f, 200.0f};
    // Local points are measured from the pivot with both scales divided out. Here the point lies
    // (540, -340) from the window's centre, and 1.5 * 0.8 = 1.2, giving about (450, -283.3).
    const std::optional<glm::vec2> local = root->ScreenToLocal(screen);
    ASSERT_TRUE(local.has_value());
    const std::optional<glm::vec2> back = root->LocalToScreen(*local);
    ASSERT_TRUE(back.has_value());
    EXPECT_NEAR(back->x, screen.x, 1e-3f);
    EXPECT_NEAR(back->y, screen.y, 1e-3f);
    // A label anchored at the root's pivot, placed at that local point, sits on the pixel.
    GameObject* label = MakeNode(hudRoot, "label", root->Pivot, {120, 30}, *local);
    const render::RectPx r = RectOf(label);
    EXPECT_NEAR(r.X + r.W * 0.5f, screen.x, 1e-3f);
    EXPECT_NEAR(r.Y + r.H * 0.5f, screen.y, 1e-3f);
}

TEST_F(RectTransformTest, MovePivotToScreenMovesByTheAnchoredPosition) {
    GameObject* canvas = MakeCanvas();
    GameObject* area = MakeNode(canvas, "area", {0, 1}, {400, 300}, {0, 0});
    area->GetComponent<RectTransform>()->Pivot = {0, 1};
    GameObject* knob = MakeNode(area, "knob", {0.5f, 0.5f}, {60, 60});
    // The knob's anchor is the centre of the area, (200, 570), so reaching (100, 500) takes an
    // anchored position of (-100, -70). Half of its 60 pixels then lies on either side, which puts
    // the corner at (70, 470).
    ASSERT_TRUE(knob->GetComponent<RectTransform>()->MovePivotToScreen({100, 500}));
    const render::RectPx r = RectOf(knob);
    EXPECT_NEAR(r.X, 70.0f, 1e-3f);
    EXPECT_NEAR(r.Y, 470.0f, 1e-3f);
}

TEST_F(RectTransformTest, NothingOutsideACanvas) {
    GameObject* loose = GameObject::Create("loose");
    auto* rect = loose->AddComponent<RectTransform>();
    // Without a canvas there is no scale or window to measure against, so the queries return empty
    // optionals instead of a zero rectangle that could pass for a real one.
    EXPECT_FALSE(rect->PixelRect().has_value());
    EXPECT_FALSE(rect->ScreenToLocal({1, 1}).has_value());
    EXPECT_EQ(rect->RootCanvas(), nullptr);
}

}  // namespace
}  // namespace engine::ui::uitest
