// Safe-area fitting: anchors are the safe area's share of the screen, both in pixels.
#include "game/ui/UISafeArea.h"

#include <algorithm>

#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiLayout.h"
#include "game/core/RuntimePlatform.h"

namespace game {

engine::ui::RectTransform& UISafeArea::PanelRectTrans() {
    if (_panel == nullptr) {
        _panel = &engine::ui::RectOf(GetGameObject());
    }
    return *_panel;
}

bool UISafeArea::ShouldFit() {
    const RuntimePlatform platform = GetRuntimePlatform();
    if (platform == RuntimePlatform::IPhonePlayer || platform == RuntimePlatform::Android) {
        return true;
    }
    const glm::vec4 safe = engine::ui::CurrentViewport().SafeArea;
    return safe.z > 0.0f && safe.w > 0.0f;  // insets simulated on the desktop
}

void UISafeArea::Start() {
    if (ShouldFit() && Setup()) {
        Apply();
    }
}

void UISafeArea::LateUpdate() {
    if (!ShouldFit()) {
        return;
    }
    const engine::ui::UiViewport& viewport = engine::ui::CurrentViewport();
    if (viewport.SafeArea != _appliedSafeArea || viewport.PixelSize != _appliedScreen) {
        if (Setup()) {
            Apply();
        }
    }
}

bool UISafeArea::Setup() {
    const engine::ui::UiViewport& viewport = engine::ui::CurrentViewport();
    screenSize = viewport.PixelSize;
    safeArea = viewport.SafeArea;
    if (safeArea.z <= 0.0f || safeArea.w <= 0.0f) {
        safeArea = glm::vec4(0.0f, 0.0f, glm::vec2(screenSize));  // no insets: the whole screen
    }
    _appliedSafeArea = viewport.SafeArea;
    _appliedScreen = viewport.PixelSize;
    return screenSize.x > 0 && screenSize.y > 0;
}

void UISafeArea::Apply() {
    // The safe area and the screen size are both in the screen's pixels: dividing pixels by
    // points would misplace the panel on a high-density screen. A screen without a size has
    // nothing to divide by.
    if (screenSize.x <= 0 || screenSize.y <= 0) {
        return;
    }
    const glm::vec2 screen(screenSize);
    if (GetRuntimePlatform() == RuntimePlatform::Android && safeArea.z < safeArea.w &&
        screen.x > screen.y) {
        return;  // a portrait safe area on a landscape screen is a stale report
    }
    engine::ui::RectTransform& panel = PanelRectTrans();
    const glm::vec2 min = glm::vec2(safeArea.x, safeArea.y) / screen;
    const glm::vec2 max = glm::vec2(safeArea.x + safeArea.z, safeArea.y + safeArea.w) / screen;
    panel.AnchorMin = glm::clamp(min, glm::vec2(0.0f), glm::vec2(1.0f));
    panel.AnchorMax = glm::clamp(max, glm::vec2(0.0f), glm::vec2(1.0f));
    if (isAutoScale) {
        adjustScale(getHeightRate());
    }
}

void UISafeArea::adjustScale(float rate) {
    engine::ui::RectTransform& panel = PanelRectTrans();
    panel.GetTransform().SetLocalScale(glm::vec3(rate, rate, 1.0f));
    // The size the anchors alone give, so applying again does not grow the panel each time.
    panel.SizeDelta = glm::vec2(0.0f);
    if (const auto frame = panel.Frame()) {
        const glm::vec2 size = frame->Rect.Size;
        panel.SizeDelta = size - rate * size;
    }
}

float UISafeArea::getHeightRate() const {
    if (screenSize.y <= 0) {
        return 1.0f;
    }
    return std::clamp(safeArea.w / static_cast<float>(screenSize.y), 0.0f, 1.0f);
}

}  // namespace game
