// The look every screen shares: colours, corner radii and text sizes (logical pixels at the
// 1280 x 720 reference), so screens look of a piece without per-screen fiddling.
#pragma once

#include <glm/vec4.hpp>

namespace game::theme {

// The player's own colour in names and ranking rows (RGB 255, 235, 4).
inline constexpr glm::vec4 kMasterYellow{1.0f, 235.0f / 255.0f, 4.0f / 255.0f, 1.0f};
inline constexpr glm::vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr glm::vec4 kTextDim{0.82f, 0.86f, 0.92f, 1.0f};
inline constexpr glm::vec4 kOutline{0.06f, 0.07f, 0.12f, 0.92f};

// Panels: translucent dark backing with soft corners.
inline constexpr glm::vec4 kPanel{0.07f, 0.09f, 0.15f, 0.80f};
// Panels full of controls (settings): the names and numbers of the battle behind would show
// through the lighter backing and muddle the labels.
inline constexpr glm::vec4 kPanelSolid{0.07f, 0.09f, 0.15f, 0.95f};
inline constexpr glm::vec4 kPanelLight{0.16f, 0.19f, 0.28f, 0.85f};
inline constexpr glm::vec4 kRowMaster{0.95f, 0.72f, 0.10f, 0.42f};
inline constexpr glm::vec4 kRowOther{0.0f, 0.0f, 0.0f, 0.28f};
inline constexpr glm::vec4 kSeparator{1.0f, 1.0f, 1.0f, 0.35f};
inline constexpr glm::vec4 kDimmer{0.0f, 0.0f, 0.0f, 0.55f};

// Buttons: large, rounded, bright.
inline constexpr glm::vec4 kButtonPrimary{1.0f, 0.58f, 0.12f, 1.0f};
inline constexpr glm::vec4 kButtonSecondary{0.16f, 0.58f, 0.78f, 1.0f};
inline constexpr glm::vec4 kButtonQuiet{0.30f, 0.34f, 0.45f, 1.0f};
inline constexpr glm::vec4 kGain{0.45f, 1.0f, 0.45f, 1.0f};
inline constexpr glm::vec4 kLoss{1.0f, 0.38f, 0.32f, 1.0f};

// The on-screen joystick: a dark ring that reads on bright ground, a light knob.
inline constexpr glm::vec4 kJoystickRing{0.05f, 0.07f, 0.12f, 0.32f};
inline constexpr glm::vec4 kJoystickKnob{1.0f, 1.0f, 1.0f, 0.85f};

inline constexpr float kPanelRadius = 18.0f;
inline constexpr float kButtonRadius = 22.0f;
inline constexpr float kOutlineWidth = 2.0f;

inline constexpr float kTextSmall = 18.0f;  // never below ~14 at the reference size
inline constexpr float kTextBody = 22.0f;
inline constexpr float kTextButton = 28.0f;
inline constexpr float kTextTitle = 44.0f;
inline constexpr float kTextHuge = 120.0f;

}  // namespace game::theme
