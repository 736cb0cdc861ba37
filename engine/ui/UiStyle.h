// The look every screen starts from: translucent dark panels with soft corners and a shadow,
// large rounded buttons, readable text sizes (never below 14 logical pixels at 1280 x 720),
// and the colours of tracks, fields and the focus ring. The widget builders read it.
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"

namespace engine::ui {

struct UiStyle {
    // Panels and windows.
    glm::vec4 PanelColor{0.07f, 0.08f, 0.11f, 0.82f};
    float PanelRadius = 22.0f;
    ShadowStyle PanelShadow{true, {0.0f, 0.0f, 0.0f, 0.35f}, {0.0f, 6.0f}, 18.0f};
    float Padding = 24.0f;  // inside panels
    float Spacing = 16.0f;  // between controls

    // Buttons: a bright primary and a quieter secondary.
    glm::vec4 ButtonColor{0.16f, 0.56f, 0.96f, 1.0f};
    glm::vec4 SecondaryButtonColor{0.30f, 0.33f, 0.40f, 1.0f};
    float ButtonRadius = 26.0f;
    glm::vec2 ButtonSize{300.0f, 80.0f};
    ShadowStyle ButtonShadow{true, {0.0f, 0.0f, 0.0f, 0.3f}, {0.0f, 4.0f}, 10.0f};
    ColorTints ButtonTints;

    // Text, in logical pixels.
    glm::vec4 TextColor{1.0f, 1.0f, 1.0f, 1.0f};
    glm::vec4 MutedTextColor{0.78f, 0.80f, 0.86f, 1.0f};
    float TitleSize = 48.0f;
    float HeadingSize = 34.0f;
    float ButtonTextSize = 32.0f;
    float BodySize = 26.0f;
    float SmallSize = 18.0f;
    float MinTextSize = 14.0f;

    // Accents: the focus ring and highlights (warm, readable on the dark panels).
    glm::vec4 AccentColor{1.0f, 0.84f, 0.22f, 1.0f};

    // Sliders, toggles and fields.
    glm::vec4 TrackColor{0.20f, 0.22f, 0.28f, 1.0f};
    glm::vec4 FillColor{0.16f, 0.56f, 0.96f, 1.0f};
    glm::vec4 KnobColor{1.0f, 1.0f, 1.0f, 1.0f};
    glm::vec4 FieldColor{0.11f, 0.12f, 0.16f, 0.95f};
    float ControlHeight = 56.0f;

    // The on-screen joystick.
    glm::vec4 JoystickRingColor{1.0f, 1.0f, 1.0f, 0.22f};
    glm::vec4 JoystickKnobColor{1.0f, 1.0f, 1.0f, 0.75f};
};

// The style the builders use; screens may adjust it before building.
UiStyle& DefaultStyle();

}  // namespace engine::ui
