// A root of the interface: its rectangle is the window, scaled from a reference resolution,
// and its sort order places it among the other canvases. Also the group (alpha and input for
// a subtree) and the safe-area fitter.
#pragma once

#include <glm/vec2.hpp>

#include <cstdint>

#include "engine/scene/Component.h"
#include "engine/ui/UiSystem.h"

namespace engine::ui {

enum class CanvasScaleMode : std::uint8_t {
    ScaleWithScreenSize,  // logical pixels follow the window against ReferenceResolution
    ConstantPixelSize,    // one logical pixel is ConstantScale points
};

enum class ScreenMatchMode : std::uint8_t {
    // Blend of fitting the width (Match 0) and the height (Match 1), in log space.
    MatchWidthOrHeight,
    // The reference rectangle always fits: wider or taller windows get extra room.
    Expand,
    // The reference rectangle always covers the window: some of it may fall outside.
    Shrink,
};

class Canvas : public Component {
public:
    CanvasScaleMode ScaleMode = CanvasScaleMode::ScaleWithScreenSize;
    glm::vec2 ReferenceResolution{1280.0f, 720.0f};
    ScreenMatchMode MatchMode = ScreenMatchMode::Expand;
    float Match = 0.5f;
    float ConstantScale = 1.0f;
    // Canvases draw in increasing sort order (ties: the one enabled first draws first) and
    // take pointer input in the opposite order.
    int SortOrder = 0;

    // Window pixels per logical pixel for this viewport, the player's UI scale included;
    // 0 when the viewport has no area (nothing is laid out, drawn or hit).
    float ScaleFactor(const UiViewport& viewport) const;
    // The size of the canvas in logical pixels (0 x 0 for an empty viewport).
    glm::vec2 LogicalSize(const UiViewport& viewport) const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    // Enable order, for ties of SortOrder.
    std::uint64_t EnableSequence() const { return _enableSequence; }

private:
    std::uint64_t _enableSequence = 0;
};

// Alpha and input for a whole subtree (fading panels, modal backgrounds).
class CanvasGroup : public Component {
public:
    float Alpha = 1.0f;
    // False: controls below ignore pointers and navigation (still drawn, still block hits).
    bool Interactable = true;
    // False: nothing below is hit by pointers; what lies under it receives them instead.
    bool BlocksRaycasts = true;
};

// Fits its object's rectangle to the viewport's safe area (the part of the window clear of
// notches and rounded corners); with no safe area reported, to the whole canvas.
class SafeArea : public Component {};

}  // namespace engine::ui
