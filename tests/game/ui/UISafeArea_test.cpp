// Safe-area fitting: a desktop without simulated insets leaves the panel as authored; insets
// (as --safe-area reports them) or a phone set the anchors from pixels over pixels, the auto
// scale shrinks by the height share, and a screen without a size changes nothing.
#include "game/ui/UISafeArea.h"

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiLayout.h"
#include "game/core/RuntimePlatform.h"
#include "game/ui/UiFactory.h"

namespace game {
namespace {

class SafeAreaTest : public ::testing::Test {
protected:
    SafeAreaTest() {
        _previous = engine::ui::CurrentViewport();
        engine::GameObject* canvas = ui::MakeCanvas("TestCanvas", 0);
        _panel = ui::MakeNode(*canvas, "Panel");
        engine::ui::RectOf(*_panel).SetAnchors({0.1f, 0.1f}, {0.9f, 0.9f});
    }
    ~SafeAreaTest() override {
        SetRuntimePlatform(RuntimePlatform::LinuxPlayer);
        engine::ui::SetCurrentViewport(_previous);
    }
    // A high-density screen: 2 pixels per point, safe area and size both in pixels.
    void Viewport(glm::vec4 safe) {
        engine::ui::UiViewport v;
        v.PixelSize = {2560, 1440};
        v.PixelScale = 2.0f;
        v.SafeArea = safe;
        engine::ui::SetCurrentViewport(v);
    }
    UISafeArea* Fit(bool autoScale) {
        auto* fit = _panel->AddComponent<UISafeArea>();
        fit->isAutoScale = autoScale;
        _engine.Step();
        return fit;
    }

    engine::Engine _engine;
    engine::ui::UiViewport _previous;
    engine::GameObject* _panel = nullptr;
};

TEST_F(SafeAreaTest, ADesktopWithoutInsetsLeavesThePanelAsAuthored) {
    Viewport(glm::vec4(0.0f));
    Fit(true);
    const engine::ui::RectTransform& rect = engine::ui::RectOf(*_panel);
    EXPECT_EQ(rect.AnchorMin, glm::vec2(0.1f));
    EXPECT_EQ(rect.AnchorMax, glm::vec2(0.9f));
    EXPECT_EQ(_panel->GetTransform().LocalScale(), glm::vec3(1.0f));
}

TEST_F(SafeAreaTest, InsetsSetTheAnchorsAndTheAutoScale) {
    // 88 px left and right, 42 px at the bottom (44, 0, 44, 21 points).
    Viewport({88.0f, 0.0f, 2560.0f - 176.0f, 1440.0f - 42.0f});
    UISafeArea* fit = Fit(true);
    const engine::ui::RectTransform& rect = engine::ui::RectOf(*_panel);
    EXPECT_FLOAT_EQ(rect.AnchorMin.x, 88.0f / 2560.0f);
    EXPECT_FLOAT_EQ(rect.AnchorMin.y, 0.0f);
    EXPECT_FLOAT_EQ(rect.AnchorMax.x, 1.0f - 88.0f / 2560.0f);
    EXPECT_FLOAT_EQ(rect.AnchorMax.y, 1398.0f / 1440.0f);
    const float r = 1398.0f / 1440.0f;
    EXPECT_FLOAT_EQ(fit->getHeightRate(), r);
    EXPECT_FLOAT_EQ(_panel->GetTransform().LocalScale().x, r);
    // A resized window is followed, and the size is not grown twice.
    const glm::vec2 sizeDelta = rect.SizeDelta;
    Viewport({88.0f, 0.0f, 2560.0f - 176.0f, 1440.0f - 42.0f});
    _engine.Step();
    EXPECT_EQ(rect.SizeDelta, sizeDelta);
}

TEST_F(SafeAreaTest, APhoneFitsAndAScreenWithoutSizeChangesNothing) {
    SetRuntimePlatform(RuntimePlatform::IPhonePlayer);
    Viewport(glm::vec4(0.0f));  // no insets reported: the whole screen
    UISafeArea* fit = Fit(false);
    const engine::ui::RectTransform& rect = engine::ui::RectOf(*_panel);
    EXPECT_EQ(rect.AnchorMin, glm::vec2(0.0f));
    EXPECT_EQ(rect.AnchorMax, glm::vec2(1.0f));
    rect.GetGameObject();
    engine::ui::RectOf(*_panel).SetAnchors({0.2f, 0.2f}, {0.8f, 0.8f});
    fit->screenSize = {0, 0};
    fit->safeArea = {0.0f, 0.0f, 100.0f, 100.0f};
    fit->Apply();
    EXPECT_EQ(rect.AnchorMin, glm::vec2(0.2f));
    EXPECT_FLOAT_EQ(fit->getHeightRate(), 1.0f);
}

}  // namespace
}  // namespace game
