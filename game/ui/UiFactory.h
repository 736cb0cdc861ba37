// Builders for the pieces every screen is made of: canvases, panels, labels and buttons with
// the shared look, press effect and click sound. Each answers the new object's main component
// and names the object, so scripts and tests find it.
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <string>

#include "engine/render/Text.h"

namespace engine {
class GameObject;
}
namespace engine::ui {
class Button;
class Image;
class Text;
class RectTransform;
}  // namespace engine::ui

namespace game {
class UIButton;
}

namespace game::ui {

// A root canvas at the 1280 x 720 reference, growing to fit wider or taller windows.
engine::GameObject* MakeCanvas(const std::string& name, int sortOrder,
                               engine::GameObject* parent = nullptr);
// An empty node filling its parent (inset by `inset` on every side).
engine::GameObject* MakeNode(engine::GameObject& parent, const std::string& name,
                             float inset = 0.0f);

// Places `object` at `anchor` of its parent (0..1, y down) with its pivot there too, a fixed
// size and an offset from that point.
engine::ui::RectTransform& Place(engine::GameObject& object, glm::vec2 anchor, glm::vec2 size,
                                 glm::vec2 offset = glm::vec2(0.0f));

engine::ui::Image* MakePanel(engine::GameObject& parent, const std::string& name, glm::vec4 color,
                             float radius, bool shadow);

struct LabelStyle {
    float Size = 22.0f;
    glm::vec4 Color{1.0f};
    engine::render::TextAlign AlignX = engine::render::TextAlign::Center;
    float Outline = 2.0f;
    bool Wrap = false;
    bool BestFit = true;
};
// A label filling its parent unless placed afterwards.
engine::ui::Text* MakeLabel(engine::GameObject& parent, const std::string& name,
                            const std::string& text, const LabelStyle& style = {});

// A rounded button with a label child ("<name>Label"), the press scale effect and, unless its
// handler plays one itself, the click sound. Subscribe to its OnClick.
engine::ui::Button* MakeButton(engine::GameObject& parent, const std::string& name,
                               const std::string& text, glm::vec4 color, float fontSize = 28.0f,
                               bool clickSound = true);

// The game's own button (UIButton: press curve, finger tolerance) with the same look and the
// click sound. Subscribe to its OnClickEvent.
UIButton* MakeGameButton(engine::GameObject& parent, const std::string& name,
                         const std::string& text, glm::vec4 color, float fontSize = 28.0f);

// A full-window modal: a dimmer that takes every pointer and a centred panel of `size`.
// Answers the panel; the modal's root (named `name`) is the panel's parent.
engine::GameObject* MakeModal(engine::GameObject& parent, const std::string& name, glm::vec2 size);

}  // namespace game::ui
