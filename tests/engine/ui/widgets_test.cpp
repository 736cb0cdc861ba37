// The default-style builders: finished controls with their parts named and wired, text never
// below the minimum size, and a button label that shrinks to fit a long translation.
#include "engine/ui/Widgets.h"

#include <gtest/gtest.h>

#include "UiFixture.h"

namespace engine::ui::uitest {
namespace {

using WidgetsTest = UiFixture;

TEST_F(WidgetsTest, ButtonsArePanelsWithShadowsRoundedCornersAndAFittedLabel) {
    Canvas* canvas = CreateCanvas("ui");
    Button* button = CreateButton(&canvas->GetGameObject(), "StartButton",
                                  "A rather long label that will not fit");
    const std::vector<render::UiQuad> quads = Draw();
    // At least three quads means a shadow, a body and one or more label quads, so the loop below
    // has something to check.
    ASSERT_GE(quads.size(), 3u);
    EXPECT_GT(quads[0].Softness, 0.0f);  // shadow first
    EXPECT_FLOAT_EQ(quads[1].CornerRadius, DefaultStyle().ButtonRadius);
    const render::RectPx body = quads[1].Rect;
    for (std::size_t i = 2; i < quads.size(); ++i) {
        EXPECT_GE(quads[i].Rect.X, body.X);
        // The right edge gets 4 pixels of slack, while the left edge gets none.
        EXPECT_LE(quads[i].Rect.X + quads[i].Rect.W, body.X + body.W + 4.0f);
        // Shrinking to fit has to stop at the minimum text size, and the small tolerance only
        // absorbs float rounding.
        EXPECT_GE(quads[i].Rect.H, DefaultStyle().MinTextSize - 0.01f);
    }
    Transform* label = button->GetTransform().Find("Label");
    ASSERT_NE(label, nullptr);
    EXPECT_NE(label->GetGameObject().GetComponent<Text>(), nullptr);
}

TEST_F(WidgetsTest, TextSizesNeverGoBelowTheMinimum) {
    Canvas* canvas = CreateCanvas("ui");
    // The requested size of 6 is raised to the style's minimum when the text is built, so the
    // field itself already holds the larger value.
    Text* tiny = CreateText(&canvas->GetGameObject(), "tiny", "x", {100, 40}, 6.0f);
    EXPECT_EQ(tiny->FontSize, DefaultStyle().MinTextSize);
}

TEST_F(WidgetsTest, EveryControlIsBuiltWithItsPartsWired) {
    GameObject* root = &CreateCanvas("ui")->GetGameObject();
    Toggle* toggle = CreateToggle(root, "mute", "Mute", {300, 60});
    EXPECT_NE(toggle->Checkmark.Get(), nullptr);
    Slider* slider = CreateSlider(root, "volume", {400, 40});
    EXPECT_NE(slider->FillRect.Get(), nullptr);
    EXPECT_NE(slider->HandleRect.Get(), nullptr);
    InputField* field = CreateInputField(root, "name", "Name", {400, 60});
    EXPECT_NE(field->TextComponent.Get(), nullptr);
    EXPECT_NE(field->Placeholder.Get(), nullptr);
    ScrollView list = CreateScrollView(root, "list", {400, 300}, false, true);
    // The scroll view comes back as a struct of parts rather than one component, so its content
    // and viewport are checked separately.
    EXPECT_NE(list.Content->GetGameObject().GetTransform().Parent(), nullptr);
    EXPECT_NE(list.Viewport->GetGameObject().GetComponent<Mask>(), nullptr);
    Joystick* stick = CreateJoystick(root, "stick", {600, 600}, 90);
    EXPECT_NE(stick->Knob.Get(), nullptr);
    // Each takes pointers where a player expects.
    Frame();
    // The names given to the builders double as the lookup keys here. The list has to follow the
    // controls built above.
    for (const char* name : {"mute", "volume", "name", "list", "stick"}) {
        const std::optional<render::RectPx> rect = ElementRectPx(name);
        ASSERT_TRUE(rect.has_value()) << name;
        const glm::vec2 centre{rect->X + rect->W * 0.5f, rect->Y + rect->H * 0.5f};
        // The centre is the rectangle's corner plus half its size, in window pixels. Only the
        // presence of a hit is checked, not which object it is, since a child part or an
        // overlapping control may lie on top.
        GameObject* hit = EventSystem::Current().RaycastTop(centre);
        ASSERT_NE(hit, nullptr) << name;
    }
}

}  // namespace
}  // namespace engine::ui::uitest
