// Grid shapes and cell rectangles.
#include "engine/ui/GridLayoutGroup.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

namespace {

// How many cells of `cell` with `spacing` fit into `span` (at least one).
int CellsThatFit(float span, float cell, float spacing) {
    // One cell plus the gap after it, the distance from one cell's start to the next.
    const float step = cell + spacing;
    // The negated test also catches a NaN step. A zero or negative step would otherwise reach the
    // division below, so such settings give a single cell.
    if (!(step > 0.0f)) {
        return 1;
    }
    // n cells have only n - 1 gaps, so one extra spacing is added to the span before dividing: a
    // span of 320 with cells of 100 and spacing 10 gives 330 / 110 = 3. The small constant keeps
    // an exact fit from losing a cell to rounding.
    return std::max(1, static_cast<int>(std::floor((span + spacing + 0.001f) / step)));
}

int CeilDiv(int a, int b) {
    // Rounds up for a count of zero or more: 7 cells in lines of 3 give (7 + 2) / 3 = 3 lines.
    return b > 0 ? (a + b - 1) / b : a;
}

// The free space is negative when the block is larger than the rectangle. Center then overflows
// equally on both sides and End overflows past the start edge.
float AlignOffset(LayoutAlign align, float free) {
    switch (align) {
        case LayoutAlign::Center:
            return free * 0.5f;
        case LayoutAlign::End:
            return free;
        case LayoutAlign::Start:
            break;
    }
    return 0.0f;
}

}  // namespace

// Both counts come out as at least 1, even for no children. CellRect relies on that when it
// divides by them.
GridLayoutGroup::Shape GridLayoutGroup::ShapeFor(int count, glm::vec2 size) const {
    count = std::max(count, 0);
    const int fixed = std::max(1, ConstraintCount);
    Shape shape;
    switch (Constraint) {
        case GridConstraint::FixedColumnCount:
            shape.Columns = fixed;
            shape.Rows = std::max(1, CeilDiv(count, fixed));
            break;
        case GridConstraint::FixedRowCount:
            shape.Rows = fixed;
            shape.Columns = std::max(1, CeilDiv(count, fixed));
            break;
        case GridConstraint::Flexible:
            if (StartAxis == GridAxis::Horizontal) {
                shape.Columns = CellsThatFit(size.x - Padding.x - Padding.z, CellSize.x, Spacing.x);
                // Capped at the number of children, so that alignment works on the columns in use:
                // 2 children where 5 would fit give 2 columns and 1 row.
                shape.Columns = std::min(shape.Columns, std::max(1, count));
                shape.Rows = std::max(1, CeilDiv(count, shape.Columns));
            } else {
                shape.Rows = CellsThatFit(size.y - Padding.y - Padding.w, CellSize.y, Spacing.y);
                shape.Rows = std::min(shape.Rows, std::max(1, count));
                shape.Columns = std::max(1, CeilDiv(count, shape.Rows));
            }
            break;
    }
    return shape;
}

// The size matters only to a Flexible shape. Three columns of 100 with spacing 10 and padding 5 on
// each side are 10 + 300 + 20 = 330 wide.
glm::vec2 GridLayoutGroup::ContentSize(int count, glm::vec2 size) const {
    const Shape shape = ShapeFor(count, size);
    return {Padding.x + Padding.z + static_cast<float>(shape.Columns) * CellSize.x +
                static_cast<float>(shape.Columns - 1) * Spacing.x,
            Padding.y + Padding.w + static_cast<float>(shape.Rows) * CellSize.y +
                static_cast<float>(shape.Rows - 1) * Spacing.y};
}

glm::bvec2 GridLayoutGroup::FittedAxes() const {
    if (!FitContent) {
        return {false, false};
    }
    // With a fixed count ShapeFor never reads the size, so both axes can follow the content
    // without changing the shape.
    if (Constraint != GridConstraint::Flexible) {
        return {true, true};
    }
    // A flexible grid takes its count along the first axis from the size there.
    return StartAxis == GridAxis::Horizontal ? glm::bvec2{false, true} : glm::bvec2{true, false};
}

LocalRect GridLayoutGroup::CellRect(const LocalRect& rect, int index, int count) const {
    const Shape shape = ShapeFor(count, rect.Size);
    int column = 0;
    int row = 0;
    if (StartAxis == GridAxis::Horizontal) {
        column = index % shape.Columns;
        row = index / shape.Columns;
    } else {
        row = index % shape.Rows;
        column = index / shape.Rows;
    }
    // Mirrored across the whole shape, so a partly filled last row keeps to the right: with 4
    // cells in 3 columns, index 3 moves from column 0 to column 2.
    if (StartCorner == GridCorner::UpperRight || StartCorner == GridCorner::LowerRight) {
        column = shape.Columns - 1 - column;
    }
    if (StartCorner == GridCorner::LowerLeft || StartCorner == GridCorner::LowerRight) {
        row = shape.Rows - 1 - row;
    }
    // Padding is taken off here and from the inner size alike, so their difference is purely the
    // space left for alignment.
    const glm::vec2 block =
        ContentSize(count, rect.Size) - glm::vec2(Padding.x + Padding.z, Padding.y + Padding.w);
    const glm::vec2 inner = rect.Size - glm::vec2(Padding.x + Padding.z, Padding.y + Padding.w);
    const glm::vec2 start =
        rect.Min + glm::vec2(Padding.x, Padding.y) +
        glm::vec2(AlignOffset(AlignX, inner.x - block.x), AlignOffset(AlignY, inner.y - block.y));
    LocalRect cell;
    cell.Min = start + glm::vec2(static_cast<float>(column) * (CellSize.x + Spacing.x),
                                 static_cast<float>(row) * (CellSize.y + Spacing.y));
    cell.Size = CellSize;
    return cell;
}

}  // namespace engine::ui
