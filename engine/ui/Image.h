// Images: a coloured or textured rectangle with rounded corners, a soft shadow and a fill
// amount for bars; and the raw image that shows a texture or a render target's colour.
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <cstdint>

#include "engine/render/RenderTypes.h"
#include "engine/ui/Graphic.h"

namespace engine::ui {

enum class FillMethod : std::uint8_t { None, Horizontal, Vertical };
// Which end a partial fill keeps: Start is the left (horizontal) or top (vertical) edge.
enum class FillOrigin : std::uint8_t { Start, End };

// A soft shadow under a rectangle, in logical pixels.
struct ShadowStyle {
    bool Enabled = false;
    glm::vec4 Color{0.0f, 0.0f, 0.0f, 0.35f};
    glm::vec2 Offset{0.0f, 4.0f};
    float Softness = 12.0f;  // width of the fading edge
};

class Image : public Graphic {
public:
    render::TextureId Texture;  // none: plain colour
    glm::vec4 Uv{0.0f, 0.0f, 1.0f, 1.0f};
    float CornerRadius = 0.0f;  // logical pixels
    ShadowStyle Shadow;
    FillMethod Fill = FillMethod::None;
    FillOrigin Origin = FillOrigin::Start;
    float FillAmount = 1.0f;  // 0..1, with a fill method

    void Draw(const UiFrame& frame, DrawContext& context) override;
};

class RawImage : public Graphic {
public:
    render::TextureId Texture;
    // When set, its colour texture is shown (resolved each frame, so a recreated target shows).
    render::RenderTargetId Target;
    glm::vec4 Uv{0.0f, 0.0f, 1.0f, 1.0f};

    void Draw(const UiFrame& frame, DrawContext& context) override;
};

}  // namespace engine::ui
