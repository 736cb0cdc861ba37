// A text label: UTF-8 (Latin and CJK through the current fonts), size in logical pixels,
// colour, alignment, wrapping, an outline and a drop shadow so it reads over any ground, and
// best fit that shrinks it into its rectangle.
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <string>

#include "engine/render/Text.h"
#include "engine/ui/Graphic.h"

namespace engine::ui {

enum class VerticalAlign : std::uint8_t { Top, Middle, Bottom };

struct TextShadow {
    bool Enabled = true;
    glm::vec4 Color{0.0f, 0.0f, 0.0f, 0.55f};
    glm::vec2 Offset{1.5f, 2.0f};  // logical pixels
};

// Where a text's glyphs land for one frame: the layout in window pixels and its top-left.
struct TextPlacement {
    render::TextLayout Layout;
    glm::vec2 Origin{0.0f};  // window pixel of the layout's top-left corner
    float PixelSize = 0.0f;
};

class Text : public Graphic {
public:
    Text() { RaycastTarget = false; }

    std::string Content;
    float FontSize = 24.0f;  // logical pixels
    render::TextAlign AlignX = render::TextAlign::Start;
    VerticalAlign AlignY = VerticalAlign::Middle;
    bool Wrap = false;
    float LineSpacing = 1.0f;
    float OutlineWidth = 0.0f;  // logical pixels; 0: none
    glm::vec4 OutlineColor{0.05f, 0.05f, 0.08f, 0.9f};
    TextShadow Shadow;
    // Shrinks the size (down to MinFontSize) until the text fits its rectangle.
    bool BestFit = false;
    float MinFontSize = 14.0f;
    // Hides what falls outside the rectangle.
    bool ClipToRect = false;
    // Shifts the text left by this many logical pixels (an input field keeping its caret in
    // view).
    float ScrollX = 0.0f;

    // The size the text takes at FontSize, in logical pixels (no wrapping).
    glm::vec2 PreferredSize() const;
    TextPlacement Place(const UiFrame& frame) const;
    void Draw(const UiFrame& frame, DrawContext& context) override;

private:
    render::TextStyle StyleAt(float pixelSize, const UiFrame& frame) const;
    float FittedPixelSize(const UiFrame& frame) const;

    // The last layout, reused while nothing it depends on changed (most labels keep their
    // text for many frames; best fit measures several sizes).
    struct Cached {
        bool Valid = false;
        std::string Content;
        render::TextStyle Style;
        float RectW = 0.0f;
        float RectH = 0.0f;
        float Scale = 0.0f;
        bool BestFit = false;
        float MinFontSize = 0.0f;
        float FontSize = 0.0f;
        const render::FontSystem* Fonts = nullptr;
        std::uint64_t Revision = 0;
        float PixelSize = 0.0f;
        render::TextLayout Layout;
    };
    mutable Cached _cache;
};

}  // namespace engine::ui
