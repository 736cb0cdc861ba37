// Scroll views: clamped and elastic ends, inertia, the wheel, content smaller than the view,
// normalized positions, buttons inside that click on a tap but not on a drag, and the
// selection scrolled into view.
#include "engine/ui/ScrollRect.h"

#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Widgets.h"

namespace engine::ui::uitest {
namespace {

// A vertical list 400 x 300 (x 440..840, y 210..510) of ten 100-high rows: 1000 of content.
class ScrollRectTest : public UiFixture {
protected:
    // Builds the list by way of the content object: the grid sets the size of the rows and,
    // through FitContent, the height of the content. Ten rows of 100 in a view of 300 leave a
    // scroll range of 700, the number behind most expectations below.
    ScrollRectTest() {
        canvas = MakeCanvas();
        view = CreateScrollView(canvas, "list", {400, 300}, false, true);
        auto* grid = view.Content->GetGameObject().AddComponent<GridLayoutGroup>();
        grid->CellSize = {400, 100};
        grid->Constraint = GridConstraint::FixedColumnCount;
        grid->ConstraintCount = 1;
        grid->FitContent = true;
        for (int i = 0; i < 10; ++i) {
            const std::string name = "row" + std::to_string(i);
            Button* b = CreateButton(&view.Content->GetGameObject(), name, name);
            // The name is captured by value because the loop's string is gone by the time a click
            // arrives.
            b->OnClick.Add(this, [this, name] { clicks.push_back(name); });
            rows.push_back(b);
        }
        scroll = view.Scroll;
    }
    // Zero at the start of the list and negative once scrolled down, reaching -700 at the end.
    float Y() const { return scroll->ContentPosition().y; }
    // Runs frames without input so that glides and springs can play out; the count must outlast
    // the motion being tested.
    void Settle(int frames = 120) {
        for (int i = 0; i < frames; ++i) {
            Frame();
        }
    }

    GameObject* canvas;
    ScrollView view;
    ScrollRect* scroll;
    std::vector<Button*> rows;
    std::vector<std::string> clicks;
};

TEST_F(ScrollRectTest, ClampedContentNeverLeavesTheView) {
    scroll->Movement = MovementType::Clamped;
    scroll->Inertia = false;
    // The pull of 980 exceeds the range of 700, so the clamp and not the drag length decides where
    // the content stops. The drag back, 780, overshoots the start in the same way.
    Drag({640, 480}, {640, -500});
    EXPECT_FLOAT_EQ(Y(), -700.0f);  // its bottom on the view's bottom
    EXPECT_NEAR(scroll->NormalizedPosition()->y, 1.0f, 1e-5f);
    Drag({640, 220}, {640, 1000});
    EXPECT_FLOAT_EQ(Y(), 0.0f);
    EXPECT_NEAR(scroll->NormalizedPosition()->y, 0.0f, 1e-5f);
    // Normalized y runs from 0 at the start to 1 at the end, so 0.5 is half of 700, as a negative
    // offset.
    scroll->SetNormalizedPosition({0.0f, 0.5f});
    EXPECT_FLOAT_EQ(Y(), -350.0f);
}

TEST_F(ScrollRectTest, ElasticEndsStretchLessThanThePullAndSpringBack) {
    // With inertia off, the spring alone moves the content after release, so the final position
    // tests nothing else.
    scroll->Inertia = false;
    Frame({Move({640, 300}), Down({640, 300})});
    // Four moves of 50 pull the content 200 past its start, where it already rests, so the whole
    // pull goes into the stretch.
    for (int i = 1; i <= 4; ++i) {
        Frame({Move({640, 300.0f + 50.0f * static_cast<float>(i)})});
    }
    EXPECT_GT(Y(), 0.0f);
    EXPECT_LT(Y(), 200.0f * 0.6f);  // a 200 pull shows much less
    Frame({Up({640, 500})});
    Settle(60);
    EXPECT_NEAR(Y(), 0.0f, 0.01f);
}

TEST_F(ScrollRectTest, AFlickGlidesOnAndSlowsToAStopInsideTheEnds) {
    scroll->Movement = MovementType::Clamped;
    Frame({Move({640, 480}), Down({640, 480})});
    for (int i = 1; i <= 3; ++i) {
        // Spreading the pull over several frames gives the velocity something to be measured from
        // before the release.
        Frame({Move({640, 480.0f - 40.0f * static_cast<float>(i)})});
    }
    Frame({Up({640, 360})});
    const float released = Y();
    EXPECT_LT(scroll->Velocity().y, 0.0f);
    Frame();
    EXPECT_LT(Y(), released);  // still moving after the finger left
    Settle(400);
    // Exact equality is intended: the glide has to come to rest, not merely fade towards zero.
    EXPECT_EQ(scroll->Velocity(), glm::vec2(0.0f));
    EXPECT_LE(Y(), 0.0f);
    EXPECT_GE(Y(), -700.0f);
    // A finger put down catches the glide.
    Drag({640, 480}, {640, 200}, 2);
    Frame({Move({640, 400}), Down({640, 400})});
    EXPECT_EQ(scroll->Velocity(), glm::vec2(0.0f));
}

TEST_F(ScrollRectTest, TheWheelStepsAndStopsAtTheEnds) {
    InputEvent wheel;
    wheel.Kind = InputEvent::Type::MouseWheel;
    wheel.Wheel = {0, -2};
    Frame({Move({640, 360}), wheel});
    // Two steps move 120, so one step is 60. Ten more such frames would reach -1320, and the end
    // stops them at -700.
    EXPECT_FLOAT_EQ(Y(), -120.0f);
    for (int i = 0; i < 10; ++i) {
        Frame({wheel});
    }
    EXPECT_FLOAT_EQ(Y(), -700.0f);
    wheel.Wheel = {0, 50};
    Frame({wheel});
    EXPECT_FLOAT_EQ(Y(), 0.0f);
}

TEST_F(ScrollRectTest, RowsClickOnATapButNotOnADrag) {
    Click({640, 260});
    EXPECT_EQ(clicks, std::vector<std::string>{"row0"});
    clicks.clear();
    // Row 0 scrolls along with the pointer and is still beneath it at release, so it is the drag
    // itself, not leaving the row, that must cancel the click.
    Drag({640, 260}, {640, 230});
    EXPECT_TRUE(clicks.empty());
    EXPECT_LT(Y(), 0.0f);
}

TEST_F(ScrollRectTest, ContentSmallerThanTheViewStaysAtItsStart) {
    // Three rows of 100 remain, exactly the view's 300, provided the grid leaves inactive rows
    // out. The scroll range is then zero, and the normalized position has to come out as 0 instead
    // of a division by that range.
    for (int i = 3; i < 10; ++i) {
        rows[static_cast<std::size_t>(i)]->GetGameObject().SetActive(false);
    }
    scroll->Movement = MovementType::Clamped;
    Drag({640, 400}, {640, 250});
    EXPECT_FLOAT_EQ(Y(), 0.0f);
    EXPECT_EQ(*scroll->NormalizedPosition(), glm::vec2(0.0f));
}

TEST_F(ScrollRectTest, NavigatingToAHiddenRowScrollsItIntoView) {
    EventSystem::Current().SetSelectedObject(&rows[0]->GetGameObject(), true);
    for (int i = 0; i < 5; ++i) {
        Frame({KeyDown(Key::Down)});
    }
    EXPECT_EQ(EventSystem::Current().SelectedObject()->Name(), "row5");
    const render::RectPx row = RectOf(&rows[5]->GetGameObject());
    EXPECT_GE(row.Y, 210.0f - 0.01f);
    EXPECT_LE(row.Y + row.H, 510.0f + 0.01f);
    // Row 5 spans 500..600 of the content, and 600 - 300 = 300 is the smallest scroll that shows
    // it whole. A larger offset would mean the view moved further than needed.
    EXPECT_FLOAT_EQ(Y(), -300.0f);
}

TEST_F(ScrollRectTest, AHorizontalDragReportsItsDirectionInTheVelocity) {
    // This strip covers the middle of the fixture's list, so the press at (800, 360) falls inside
    // both views and has to reach the one on this canvas.
    GameObject* strip = MakeCanvas("strip", 1);
    ScrollView h = CreateScrollView(strip, "cards", {400, 200}, true, false);
    auto* grid = h.Content->GetGameObject().AddComponent<GridLayoutGroup>();
    grid->CellSize = {200, 200};
    grid->Spacing = {20, 0};
    grid->Constraint = GridConstraint::FixedRowCount;
    grid->ConstraintCount = 1;
    grid->FitContent = true;
    for (int i = 0; i < 6; ++i) {
        CreatePanel(&h.Content->GetGameObject(), "card", {1, 1});
    }
    // The 1 x 1 panels take the cell size, and spacing counts between cells but not after the
    // last: 1200 + 100 = 1300.
    EXPECT_FLOAT_EQ(RectOf(&h.Content->GetGameObject()).W, 6 * 200 + 5 * 20);
    Frame({Move({800, 360}), Down({800, 360})});
    Frame({Move({760, 360})});
    Frame({Move({720, 360})});
    // Read while the finger is still down, since the velocity has to be known during the drag and
    // not just after release.
    EXPECT_LT(h.Scroll->Velocity().x, 0.0f);
    EXPECT_EQ(h.Scroll->Velocity().y, 0.0f);
    EXPECT_TRUE(h.Scroll->IsDragging());
    Frame({Up({720, 360})});
    EXPECT_FALSE(h.Scroll->IsDragging());
    EXPECT_FLOAT_EQ(h.Scroll->ContentPosition().y, 0.0f);
}

}  // namespace
}  // namespace engine::ui::uitest
