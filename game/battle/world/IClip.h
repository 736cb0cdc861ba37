// The contract of a carving shape: its box, its outline and a cheap per-block overlap test.
#pragma once

#include <glm/vec2.hpp>

#include "game/battle/world/VectorEx.h"

namespace game {

// Axis-aligned box of a shape on the ground: x = world x, y = world z.
struct ClipBounds {
    glm::vec2 LowerPoint{0.0f};
    glm::vec2 UpperPoint{0.0f};
};

class IClip {
public:
    virtual ~IClip() = default;
    virtual ClipBounds GetBounds() const = 0;
    // Closed outline of the shape, either orientation.
    virtual const Polygon& GetVertices() const = 0;
    // Whether the shape may touch the square block of side `size` centred at `p`.
    virtual bool CheckBlockOverlapping(glm::vec2 p, float size) const = 0;
};

}  // namespace game
