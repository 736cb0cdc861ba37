// Builders for finished-looking controls in the default style: each makes a named object (and
// its parts) centred in its parent at a size; move it with its RectTransform afterwards.
#pragma once

#include <glm/vec2.hpp>

#include <string>

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiStyle.h"

namespace engine {
class GameObject;
}

namespace engine::ui {

// An object with a rectangle (centred, 100 x 100) under `parent`.
GameObject* CreateUiObject(const std::string& name, GameObject* parent);
// A root canvas at the reference resolution.
Canvas* CreateCanvas(const std::string& name, int sortOrder = 0);
// A translucent dark panel with soft corners and a shadow.
Image* CreatePanel(GameObject* parent, const std::string& name, glm::vec2 size);
// A label filling `size`, centred, shadowed, at `fontSize` (the body size when 0).
Text* CreateText(GameObject* parent, const std::string& name, const std::string& content,
                 glm::vec2 size, float fontSize = 0.0f);
// A large rounded button with a centred label (a child named "Label").
Button* CreateButton(GameObject* parent, const std::string& name, const std::string& label,
                     glm::vec2 size = glm::vec2(0.0f), bool secondary = false);
// A switch: a rounded box with a check mark ("Checkmark") and a label on its right.
Toggle* CreateToggle(GameObject* parent, const std::string& name, const std::string& label,
                     glm::vec2 size);
// A horizontal slider: track, fill ("Fill") and a round handle ("Handle").
Slider* CreateSlider(GameObject* parent, const std::string& name, glm::vec2 size);
// A text field with a placeholder ("Placeholder") and the text ("Text").
InputField* CreateInputField(GameObject* parent, const std::string& name,
                             const std::string& placeholder, glm::vec2 size);

struct ScrollView {
    ScrollRect* Scroll = nullptr;
    RectTransform* Viewport = nullptr;  // clips (a mask)
    RectTransform* Content = nullptr;   // anchored at the top-left; add rows or a grid here
};
// A scroll view whose content starts at the top-left corner of its viewport.
ScrollView CreateScrollView(GameObject* parent, const std::string& name, glm::vec2 size,
                            bool horizontal, bool vertical);
// An on-screen joystick: a touch area of `areaSize` (transparent) with a ring of `radius` and
// a knob, floating to where the press lands.
Joystick* CreateJoystick(GameObject* parent, const std::string& name, glm::vec2 areaSize,
                         float radius);

}  // namespace engine::ui
