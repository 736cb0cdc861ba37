// Sliders: the value follows presses and drags along the rectangle, keys step it, whole
// numbers round, and the fill and handle move with it.
#include "engine/ui/Slider.h"

#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/ui/Widgets.h"

namespace engine::ui::uitest {
namespace {

class SliderTest : public UiFixture {
protected:
    SliderTest() {
        canvas = MakeCanvas();
        slider = CreateSlider(canvas, "music", {400, 40});  // x from 440 to 840
        slider->OnValueChanged.Add(this, [this](float v) { values.push_back(v); });
    }
    GameObject* canvas;
    Slider* slider;
    std::vector<float> values;
};

TEST_F(SliderTest, PressAndDragSetTheValueFromTheFirstPixel) {
    Frame({Move({540, 360}), Down({540, 360})});
    EXPECT_FLOAT_EQ(slider->Value(), 0.25f);
    Frame({Move({545, 360})});  // below any drag threshold, still followed
    EXPECT_FLOAT_EQ(slider->Value(), 0.2625f);
    Frame({Move({2000, 300})});  // past the end: clamped
    EXPECT_FLOAT_EQ(slider->Value(), 1.0f);
    Frame({Up({2000, 300})});
    ExpectRect(RectOf(&slider->FillRect->GetGameObject()), {440, 354, 400, 12});
    EXPECT_EQ(values.back(), 1.0f);
}

TEST_F(SliderTest, KeysStepAlongItsAxisAndTheOtherAxisNavigates) {
    EventSystem::Current().SetSelectedObject(&slider->GetGameObject(), true);
    slider->SetValueWithoutNotify(0.5f);
    Frame({KeyDown(Key::Right)});
    EXPECT_NEAR(slider->Value(), 0.6f, 1e-6f);
    Frame({KeyDown(Key::Left), KeyDown(Key::Left, true)});
    EXPECT_NEAR(slider->Value(), 0.4f, 1e-6f);
    Frame({KeyDown(Key::Down)});  // nothing below: stays selected, value unchanged
    EXPECT_NEAR(slider->Value(), 0.4f, 1e-6f);
    EXPECT_EQ(EventSystem::Current().SelectedObject(), &slider->GetGameObject());
}

TEST_F(SliderTest, WholeNumbersRoundAndRangesClamp) {
    slider->Min = 1;
    slider->Max = 5;
    slider->WholeNumbers = true;
    slider->SetValue(2.6f);
    EXPECT_EQ(slider->Value(), 3.0f);
    slider->SetValue(99.0f);
    EXPECT_EQ(slider->Value(), 5.0f);
    slider->SetValue(std::nanf(""));
    EXPECT_EQ(slider->Value(), 5.0f);
    Frame({Move({440, 360}), Down({440, 360}), Up({440, 360})});
    EXPECT_EQ(slider->Value(), 1.0f);
    ExpectRect(RectOf(&slider->HandleRect->GetGameObject()), {420, 340, 40, 40});
}

}  // namespace
}  // namespace engine::ui::uitest
