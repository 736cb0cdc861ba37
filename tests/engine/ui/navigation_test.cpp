// Focus navigation with keys, d-pad and stick: the first press shows the focus, later presses
// move to the nearest selectable in that direction; submit and cancel; input stays on its
// canvas and skips what cannot be selected.
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"

namespace engine::ui::uitest {
namespace {

struct CancelRecorder : Component, ICancelHandler {
    int Cancels = 0;
    void OnCancel(BaseEventData& /*event*/) override { ++Cancels; }
};

class NavigationTest : public UiFixture {
protected:
    // A 3 x 3 grid of buttons named "r<row>c<col>", 200 apart, under one panel.
    void MakeGrid() {
        canvas = MakeCanvas();
        panel = MakeNode(canvas, "panel", {0.5f, 0.5f}, {800, 800});
        panel->AddComponent<CancelRecorder>();
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) {
                const std::string name = "r" + std::to_string(r) + "c" + std::to_string(c);
                Image* image = MakeImage(panel, name, {0.5f, 0.5f}, {150, 80},
                                         {(c - 1) * 200.0f, (r - 1) * 200.0f});
                auto* button = image->GetGameObject().AddComponent<Button>();
                button->OnClick.Add(this, [this, name] { clicks.push_back(name); });
                buttons[r][c] = button;
            }
        }
    }
    std::string Selected() const {
        GameObject* o = EventSystem::Current().SelectedObject();
        return o != nullptr ? o->Name() : "";
    }

    GameObject* canvas = nullptr;
    GameObject* panel = nullptr;
    Button* buttons[3][3] = {};
    std::vector<std::string> clicks;
};

TEST_F(NavigationTest, ArrowsMoveToTheNearestSelectableInThatDirection) {
    MakeGrid();
    Frame({KeyDown(Key::Down)});
    EXPECT_EQ(Selected(), "r0c0");  // the first press only shows where the focus is
    EXPECT_TRUE(EventSystem::Current().NavigationHighlight());
    const std::vector<std::pair<Key, std::string>> steps = {
        {Key::Right, "r0c1"}, {Key::Right, "r0c2"}, {Key::Right, "r0c2"},  // no further
        {Key::Down, "r1c2"},  {Key::Left, "r1c1"},  {Key::Down, "r2c1"},
        {Key::Up, "r1c1"},    {Key::Up, "r0c1"},
    };
    for (const auto& [key, want] : steps) {
        Frame({KeyDown(key)});
        EXPECT_EQ(Selected(), want) << KeyName(key);
    }
    Frame({KeyDown(Key::Enter)});
    Frame({KeyDown(Key::Space), KeyDown(Key::Space, true)});  // a held key submits once
    EXPECT_EQ(clicks, (std::vector<std::string>{"r0c1", "r0c1"}));
}

TEST_F(NavigationTest, DpadAndStickNavigateAndTheStickRepeatsWhileHeld) {
    MakeGrid();
    Frame({Pad(PadButton::DpadRight)});
    EXPECT_EQ(Selected(), "r0c0");
    Frame({Pad(PadButton::DpadRight)});
    EXPECT_EQ(Selected(), "r0c1");
    Frame({Pad(PadButton::A)});
    EXPECT_EQ(clicks, std::vector<std::string>{"r0c1"});
    // Stick down: one step at once, the next after the repeat delay (0.4 s at 60 frames/s).
    Frame({Axis(PadAxis::LeftY, 0.9f)});
    EXPECT_EQ(Selected(), "r1c1");
    for (int i = 0; i < 20; ++i) {
        Frame();
    }
    EXPECT_EQ(Selected(), "r1c1");
    for (int i = 0; i < 6; ++i) {
        Frame();
    }
    EXPECT_EQ(Selected(), "r2c1");
    // A small deflection is no input.
    Frame({Axis(PadAxis::LeftY, 0.2f), Axis(PadAxis::LeftX, -0.3f)});
    for (int i = 0; i < 40; ++i) {
        Frame();
    }
    EXPECT_EQ(Selected(), "r2c1");
}

TEST_F(NavigationTest, SkipsWhatCannotBeSelectedAndFollowsExplicitLinks) {
    MakeGrid();
    buttons[0][1]->Interactable = false;
    buttons[0][2]->GetGameObject().SetActive(false);
    buttons[1][0]->Nav.Mode = NavigationMode::None;
    EventSystem::Current().SetSelectedObject(&buttons[0][0]->GetGameObject(), true);
    Frame({KeyDown(Key::Right)});
    EXPECT_EQ(Selected(), "r1c1");  // the nearest one that is left to the right
    Frame({KeyDown(Key::Left)});
    EXPECT_EQ(Selected(), "r0c0");  // r1c0 is never reached by navigation
    buttons[0][0]->Nav.Mode = NavigationMode::Explicit;
    buttons[0][0]->Nav.Down = buttons[2][2];
    Frame({KeyDown(Key::Down)});
    EXPECT_EQ(Selected(), "r2c2");
    Frame({KeyDown(Key::Escape)});
    EXPECT_EQ(panel->GetComponent<CancelRecorder>()->Cancels, 1);  // bubbles up to the panel
    Frame({Pad(PadButton::B)});
    EXPECT_EQ(panel->GetComponent<CancelRecorder>()->Cancels, 2);
}

TEST_F(NavigationTest, StaysOnItsCanvasAndStartsOnTheTopmostOne) {
    MakeGrid();
    GameObject* menu = MakeCanvas("menu", 10);
    MakeImage(menu, "resume", {0.5f, 0}, {200, 60}, {0, 40})
        ->GetGameObject()
        .AddComponent<Button>();
    MakeImage(menu, "quit", {0.5f, 0}, {200, 60}, {0, 140})->GetGameObject().AddComponent<Button>();
    Frame({KeyDown(Key::Up)});
    EXPECT_EQ(Selected(), "resume");
    Frame({KeyDown(Key::Down)});
    EXPECT_EQ(Selected(), "quit");
    Frame({KeyDown(Key::Down)});
    EXPECT_EQ(Selected(), "quit");  // the grid below is another canvas
    // A closed menu leaves no stale focus: the next press starts on the grid.
    menu->SetActive(false);
    Frame({KeyDown(Key::Down)});
    EXPECT_EQ(Selected(), "r0c0");
}

TEST_F(NavigationTest, APointerPressHidesTheFocusRingAndEmptySpaceDropsTheSelection) {
    MakeGrid();
    Frame({KeyDown(Key::Down)});
    ASSERT_TRUE(EventSystem::Current().NavigationHighlight());
    Click({640 + 200, 360});
    EXPECT_EQ(Selected(), "r1c2");
    EXPECT_FALSE(EventSystem::Current().NavigationHighlight());
    Click({10, 10});
    EXPECT_EQ(Selected(), "");
}

}  // namespace
}  // namespace engine::ui::uitest
