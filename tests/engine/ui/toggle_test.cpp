// Toggles: clicks and submit switch them, the check mark follows, a group keeps one on.
#include "engine/ui/Toggle.h"

#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/ui/Widgets.h"

namespace engine::ui::uitest {
namespace {

class ToggleTest : public UiFixture {
protected:
    ToggleTest() { canvas = MakeCanvas(); }
    Toggle* MakeToggle(const std::string& name, float y) {
        Toggle* t = CreateToggle(canvas, name, name, {300, 60});
        ui::RectOf(t->GetGameObject()).SetAnchoredPosition({0, y});
        t->OnValueChanged.Add(
            this, [this, name](bool on) { changes.push_back(name + (on ? " on" : " off")); });
        return t;
    }
    GameObject* canvas;
    std::vector<std::string> changes;
};

TEST_F(ToggleTest, ClickingAnywhereOnItSwitchesItAndTheCheckmarkFollows) {
    Toggle* sound = MakeToggle("sound", 0);
    Graphic* mark = sound->Checkmark.Get();
    ASSERT_NE(mark, nullptr);
    EXPECT_FALSE(mark->Enabled());
    Click({640 + 100, 360});  // on the label
    EXPECT_TRUE(sound->IsOn());
    EXPECT_TRUE(mark->Enabled());
    Frame({KeyDown(Key::Enter)});  // selected by the click: submit switches it back
    EXPECT_FALSE(sound->IsOn());
    sound->SetIsOnWithoutNotify(true);
    EXPECT_TRUE(mark->Enabled());
    EXPECT_EQ(changes, (std::vector<std::string>{"sound on", "sound off"}));
}

TEST_F(ToggleTest, AGroupKeepsExactlyOneOnUnlessItAllowsNone) {
    auto* group = canvas->AddComponent<ToggleGroup>();
    Toggle* zh = MakeToggle("zh", -100);
    Toggle* en = MakeToggle("en", 0);
    zh->SetGroup(group);
    en->SetGroup(group);
    zh->SetIsOn(true);
    Click({640, 360});  // en
    EXPECT_TRUE(en->IsOn());
    EXPECT_FALSE(zh->IsOn());
    Click({640, 360});  // clicking the one that is on keeps it on
    EXPECT_TRUE(en->IsOn());
    EXPECT_EQ(group->ActiveToggle(), en);
    group->AllowSwitchOff = true;
    Click({640, 360});
    EXPECT_FALSE(en->IsOn());
    EXPECT_EQ(group->ActiveToggle(), nullptr);
    EXPECT_EQ(changes, (std::vector<std::string>{"zh on", "zh off", "en on", "en off"}));
}

}  // namespace
}  // namespace engine::ui::uitest
