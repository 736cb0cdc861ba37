// The frame work: input reaches controls through the engine's input hook, quads come out in
// draw order, and named elements answer their window rectangles for scripts.
#include "engine/ui/UiSystem.h"

#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/ui/Button.h"

namespace engine::ui::uitest {
namespace {

using UiSystemTest = UiFixture;

TEST_F(UiSystemTest, ParentsDrawBeforeTheirChildrenInChildOrder) {
    GameObject* canvas = MakeCanvas();
    // The panel and the second image are siblings under the canvas, while the first image sits
    // inside the panel. Walking depth first gives panel, first, second; drawing level by level
    // would put the second image ahead of the first.
    Image* panel = MakeImage(canvas, "panel", {0.5f, 0.5f}, {400, 300});
    Image* first = MakeImage(&panel->GetGameObject(), "first", {0, 0}, {10, 10});
    Image* second = MakeImage(canvas, "second", {0, 0}, {10, 10});
    panel->Color = {1, 0, 0, 1};
    first->Color = {0, 1, 0, 1};
    second->Color = {0, 0, 1, 1};
    const std::vector<render::UiQuad> quads = Draw();
    ASSERT_EQ(quads.size(), 3u);
    EXPECT_EQ(quads[0].Color, panel->Color);
    EXPECT_EQ(quads[1].Color, first->Color);
    EXPECT_EQ(quads[2].Color, second->Color);
}

TEST_F(UiSystemTest, NamedElementsAnswerTheirWindowRectangle) {
    GameObject* canvas = MakeCanvas();
    MakeImage(canvas, "StartButton", {0.5f, 1}, {300, 90}, {0, -40});
    GameObject* hidden = MakeNode(canvas, "Hidden", {0, 0}, {10, 10});
    hidden->SetActive(false);
    GameObject::Create("NotUi");
    SetViewport({2560, 1440});
    const std::optional<render::RectPx> rect = ElementRectPx("StartButton");
    ASSERT_TRUE(rect.has_value());
    // At this viewport the canvas scale works out as 2, so the 300 by 90 image becomes 600 by 180.
    // It is centred on x = 1280, which puts its left edge at 980. The offset of -40 lifts the
    // bottom edge by 80 to 1360, which puts the top at 1180.
    ExpectRect(*rect, {980, 1180, 600, 180});
    EXPECT_FALSE(ElementRectPx("Hidden").has_value());
    EXPECT_FALSE(ElementRectPx("NotUi").has_value());
    EXPECT_FALSE(ElementRectPx("Missing").has_value());
}

TEST_F(UiSystemTest, ANewEngineStartsWithNoCanvasesAndNoSelection) {
    GameObject* canvas = MakeCanvas();
    auto* button =
        MakeImage(canvas, "b", {0.5f, 0.5f}, {100, 100})->GetGameObject().AddComponent<Button>();
    EventSystem::Current().SetSelectedObject(&button->GetGameObject());
    {
        // The second engine is built while the fixture's own is still alive with a canvas and a
        // selection, so state shared between engines would show up here.
        Engine other;
        std::vector<render::UiQuad> quads;
        CollectUi(quads, viewport);
        EXPECT_TRUE(quads.empty());
        EXPECT_EQ(EventSystem::Current().SelectedObject(), nullptr);
    }
}

}  // namespace
}  // namespace engine::ui::uitest
