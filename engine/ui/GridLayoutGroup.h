// Places the active children of its object in a grid of equal cells; their own anchors, size
// and position are ignored (their scale still applies, about their pivot). Can size its own
// rectangle to hold every cell, as the content of a scroll view needs.
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <cstdint>

#include "engine/scene/Component.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

enum class GridCorner : std::uint8_t { UpperLeft, UpperRight, LowerLeft, LowerRight };
enum class GridAxis : std::uint8_t { Horizontal, Vertical };  // which way the cells fill first
enum class GridConstraint : std::uint8_t { Flexible, FixedColumnCount, FixedRowCount };
enum class LayoutAlign : std::uint8_t { Start, Center, End };

class GridLayoutGroup : public Component {
public:
    // Left, top, right, bottom, in logical pixels.
    glm::vec4 Padding{0.0f};
    glm::vec2 CellSize{100.0f};
    glm::vec2 Spacing{0.0f};
    GridCorner StartCorner = GridCorner::UpperLeft;
    GridAxis StartAxis = GridAxis::Horizontal;
    GridConstraint Constraint = GridConstraint::Flexible;
    int ConstraintCount = 2;
    // Where the block of cells sits when the rectangle is larger than it.
    LayoutAlign AlignX = LayoutAlign::Start;
    LayoutAlign AlignY = LayoutAlign::Start;
    // Size the own rectangle to the cells (both axes with a fixed count; with Flexible only the
    // axis that is not filled first).
    bool FitContent = false;

    struct Shape {
        int Columns = 1;
        int Rows = 1;
    };
    // Columns and rows for `count` cells in a rectangle of `size`.
    Shape ShapeFor(int count, glm::vec2 size) const;
    // The size that holds every cell, padding included.
    glm::vec2 ContentSize(int count, glm::vec2 size) const;
    // Which axes FitContent sizes (x, y).
    glm::bvec2 FittedAxes() const;
    // The cell of child `index` (of `count`) inside `rect`, in the same units.
    LocalRect CellRect(const LocalRect& rect, int index, int count) const;
};

}  // namespace engine::ui
