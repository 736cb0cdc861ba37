// Fits a panel into the screen's safe area (clear of notches and rounded corners), optionally
// shrinking it by the safe area's share of the height. Acts on phones, and on the desktop only
// while a phone's insets are simulated (--safe-area); otherwise the panel stays as authored.
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/scene/Component.h"

namespace engine::ui {
class RectTransform;
}

namespace game {

class UISafeArea : public engine::Component {
public:
    bool isAutoScale = false;
    // Pixels of the screen, origin top-left (x, y, width, height).
    glm::vec4 safeArea{0.0f};
    glm::ivec2 screenSize{0};

    engine::ui::RectTransform& PanelRectTrans();

    void Start() override;
    // Follows a resized window or a changed safe area (a desktop window can change any time).
    void LateUpdate() override;

    // The viewport's safe area and pixel size; false when there is nothing to fit to.
    bool Setup();
    // Anchors (and, with isAutoScale, scale and size) from safeArea and screenSize. Skipped
    // when the screen has no size.
    void Apply();
    void adjustScale(float rate);
    float getHeightRate() const;

    // Whether the fitting runs on this platform with this viewport.
    static bool ShouldFit();

private:
    engine::ui::RectTransform* _panel = nullptr;
    glm::vec4 _appliedSafeArea{-1.0f};
    glm::ivec2 _appliedScreen{-1};
};

}  // namespace game
