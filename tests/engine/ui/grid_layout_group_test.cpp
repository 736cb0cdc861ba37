// Grid layout: cells by constraint, start corner and axis, alignment, hidden children, and a
// rectangle sized to its cells for scroll view content.
#include "engine/ui/GridLayoutGroup.h"

#include <gtest/gtest.h>

#include "UiFixture.h"

namespace engine::ui::uitest {
namespace {

// Checks where a grid layout puts its children and how large it makes its own rectangle. The
// fixture builds five cells in a 500 by 400 rectangle at (100, 50), and each test changes the
// grid's fields and reads rectangles back with no frame in between, so a read must already reflect
// the latest settings. Spacing differs per axis and padding per side, so a mixed-up axis or side
// shows in the numbers: cells repeat every 110 across and every 70 down.
class GridLayoutGroupTest : public UiFixture {
protected:
    GridLayoutGroupTest() {
        GameObject* canvas = MakeCanvas();
        content = MakeNode(canvas, "content", {0, 0}, {500, 400}, {100, 50});
        grid = content->AddComponent<GridLayoutGroup>();
        grid->CellSize = {100, 50};
        grid->Spacing = {10, 20};
        grid->Padding = {5, 6, 7, 8};
        for (int i = 0; i < 5; ++i) {
            // Their own anchors and sizes do not matter.
            cells.push_back(MakeNode(content, "cell" + std::to_string(i), {1, 1}, {3, 3}));
        }
    }
    // Lists the active cells' top left corners in child order. A hidden cell is skipped, so later
    // entries move up and no longer match the indices in cells.
    std::vector<glm::vec2> Corners() {
        std::vector<glm::vec2> out;
        for (GameObject* c : cells) {
            if (c->ActiveSelf()) {
                const render::RectPx r = RectOf(c);
                EXPECT_EQ(r.W, 100.0f);
                EXPECT_EQ(r.H, 50.0f);
                // 105 is the content's x of 100 plus 5 of left padding, 56 its y of 50 plus 6 of
                // top padding.
                out.push_back({r.X - 105.0f, r.Y - 56.0f});  // relative to the padded corner
            }
        }
        return out;
    }
    GameObject* content;
    GridLayoutGroup* grid;
    std::vector<GameObject*> cells;
};

TEST_F(GridLayoutGroupTest, CellsFillByConstraintCornerAndAxis) {
    struct Case {
        const char* Name;
        GridConstraint Constraint;
        int Count;
        GridCorner Corner;
        GridAxis Axis;
        std::vector<glm::vec2> Want;
    };
    // Five cells leave the last line part full in every wrapping case, which shows the side it
    // starts from. With two columns from the top right, the fifth cell sits alone at x 110.
    const std::vector<Case> cases = {
        // 500 wide minus 12 of padding holds 4 columns of 110.
        {"flexible",
         GridConstraint::Flexible,
         0,
         GridCorner::UpperLeft,
         GridAxis::Horizontal,
         {{0, 0}, {110, 0}, {220, 0}, {330, 0}, {0, 70}}},
        {"two columns",
         GridConstraint::FixedColumnCount,
         2,
         GridCorner::UpperLeft,
         GridAxis::Horizontal,
         {{0, 0}, {110, 0}, {0, 70}, {110, 70}, {0, 140}}},
        {"one row",
         GridConstraint::FixedRowCount,
         1,
         GridCorner::UpperLeft,
         GridAxis::Horizontal,
         {{0, 0}, {110, 0}, {220, 0}, {330, 0}, {440, 0}}},
        {"from the top right",
         GridConstraint::FixedColumnCount,
         2,
         GridCorner::UpperRight,
         GridAxis::Horizontal,
         {{110, 0}, {0, 0}, {110, 70}, {0, 70}, {110, 140}}},
        {"columns first",
         GridConstraint::FixedRowCount,
         2,
         GridCorner::UpperLeft,
         GridAxis::Vertical,
         {{0, 0}, {0, 70}, {110, 0}, {110, 70}, {220, 0}}},
        {"from the bottom left",
         GridConstraint::FixedColumnCount,
         3,
         GridCorner::LowerLeft,
         GridAxis::Horizontal,
         {{0, 70}, {110, 70}, {220, 70}, {0, 0}, {110, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // All four fields are set every round because the cases share one grid.
        grid->Constraint = c.Constraint;
        grid->ConstraintCount = c.Count;
        grid->StartCorner = c.Corner;
        grid->StartAxis = c.Axis;
        EXPECT_EQ(Corners(), c.Want);
    }
}

TEST_F(GridLayoutGroupTest, HiddenChildrenLeaveNoGapAndAlignmentCentresTheBlock) {
    grid->Constraint = GridConstraint::FixedColumnCount;
    grid->ConstraintCount = 2;
    cells[1]->SetActive(false);
    EXPECT_EQ(Corners(), (std::vector<glm::vec2>{{0, 0}, {110, 0}, {0, 70}, {110, 70}}));
    // Only the horizontal alignment changes, so y stays 0.
    grid->AlignX = LayoutAlign::Center;
    // 488 inner width, 210 of cells: 139 to spare on each side.
    EXPECT_EQ(Corners().front(), glm::vec2(139, 0));
}

TEST_F(GridLayoutGroupTest, FitContentSizesTheRectangleToTheCells) {
    grid->Constraint = GridConstraint::FixedRowCount;
    grid->ConstraintCount = 1;
    grid->FitContent = true;
    // 5 cells of 100 with 4 gaps of 10, plus 12 of padding; 50 high plus 14.
    ExpectRect(RectOf(content), {100, 50, 552, 64});
    cells.push_back(MakeNode(content, "cell5", {0, 0}, {1, 1}));
    ExpectRect(RectOf(content), {100, 50, 662, 64});
    // Flexible grids size only the axis they do not fill first.
    grid->Constraint = GridConstraint::Flexible;
    // The width returns to 500 after having been fitted to 662, so fitting must not lose the width
    // the rectangle was given. Six cells in four columns make two rows, 134 high with padding.
    ExpectRect(RectOf(content), {100, 50, 500, 6 + 50 + 20 + 50 + 8});
}

}  // namespace
}  // namespace engine::ui::uitest
