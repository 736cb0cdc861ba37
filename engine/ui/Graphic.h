// What draws on a canvas: the graphic base (colour, a tint controls set, pointer hits) and the
// context the layout walk hands it (group alpha, the clip of enclosing masks, the quad list).
#pragma once

#include <glm/vec4.hpp>

#include <vector>

#include "engine/render/RenderTypes.h"
#include "engine/scene/Component.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

class DrawContext {
public:
    DrawContext(std::vector<render::UiQuad>& out, float alpha, const render::RectPx* clip)
        : _out(&out),
          _alpha(alpha),
          _clipped(clip != nullptr),
          _clip(clip ? *clip : render::RectPx{}) {}

    // Appends a quad with the group alpha and the clip applied; quads that are invisible or
    // entirely clipped away are left out.
    void Add(render::UiQuad quad);
    float Alpha() const { return _alpha; }
    bool Clipped() const { return _clipped; }
    const render::RectPx& Clip() const { return _clip; }

private:
    std::vector<render::UiQuad>* _out;
    float _alpha;
    bool _clipped;
    render::RectPx _clip;
};

class Graphic : public Component {
public:
    glm::vec4 Color{1.0f};
    // False: pointers pass through it (labels over buttons, decorations).
    bool RaycastTarget = true;
    // A multiplier controls set for their states (hover, press, disabled); Color stays as
    // authored.
    glm::vec4 Tint{1.0f};

    glm::vec4 DrawColor() const { return Color * Tint; }
    virtual void Draw(const UiFrame& frame, DrawContext& context) = 0;
};

// Components that draw around a node's graphics: before them (focus rings) or after the
// node's whole subtree (a caret over its text).
class IDrawHook {
public:
    virtual ~IDrawHook() = default;
    virtual void DrawBeforeGraphics(const UiFrame& /*frame*/, DrawContext& /*context*/) {}
    virtual void DrawAfterChildren(const UiFrame& /*frame*/, DrawContext& /*context*/) {}
};

// Clips everything below its object to its rectangle (scroll views); nested masks intersect.
class Mask : public Component {};

render::RectPx Intersect(const render::RectPx& a, const render::RectPx& b);

}  // namespace engine::ui
