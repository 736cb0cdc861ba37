// Selectable states: tints on the target graphic, groups that switch input off, the focus
// ring, and the pointer events a game press effect beside the control receives.
#include "engine/ui/Selectable.h"

#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/ui/Button.h"

namespace engine::ui::uitest {
namespace {

// What a press effect next to a button sees: the events, and the selection at release.
struct PressEffect : Component,
                     IPointerDownHandler,
                     IPointerUpHandler,
                     IPointerEnterHandler,
                     IPointerExitHandler {
    // Kept in order of arrival, so a test can compare the whole sequence and notice a missing,
    // repeated or misplaced event.
    std::vector<std::string> Seen;
    bool SelectedAtRelease = false;
    void OnPointerDown(PointerEventData&) override { Seen.push_back("down"); }
    void OnPointerUp(PointerEventData&) override {
        Seen.push_back("up");
        // Sampled inside the handler, because a check after the frame could not tell whether the
        // selection was already set when the release was delivered.
        SelectedAtRelease = EventSystem::Current().SelectedObject() == &GetGameObject();
    }
    void OnPointerEnter(PointerEventData&) override { Seen.push_back("enter"); }
    void OnPointerExit(PointerEventData&) override { Seen.push_back("exit"); }
};

class SelectableTest : public UiFixture {
protected:
    // The button covers 540..740 by 320..400 in the middle of the window. A fade time of zero
    // makes a tint reach its target at once, so tests can compare colours exactly; a test about
    // fading sets its own time.
    SelectableTest() {
        canvas = MakeCanvas();
        image = MakeImage(canvas, "button", {0.5f, 0.5f}, {200, 80});
        button = image->GetGameObject().AddComponent<Button>();
        button->Colors.FadeSeconds = 0.0f;
    }
    GameObject* canvas;
    Image* image;
    Button* button;
};

TEST_F(SelectableTest, TintFollowsHoverPressAndDisabledOnTheTargetGraphic) {
    // Nobody assigned the target: the button took the graphic on its own object.
    EXPECT_EQ(button->TargetGraphic.Get(), image);
    Frame({Move({640, 360})});
    EXPECT_EQ(button->State(), SelectionState::Highlighted);
    EXPECT_EQ(image->Tint, button->Colors.Highlighted);
    Frame({Down({640, 360})});
    EXPECT_EQ(button->State(), SelectionState::Pressed);
    EXPECT_EQ(image->Tint, button->Colors.Pressed);
    Frame({Move({640, 600})});  // held, but outside
    EXPECT_EQ(button->State(), SelectionState::Normal);
    // Releasing before the control is switched off keeps the held press out of the disabled check.
    Frame({Up({640, 600})});
    button->Interactable = false;
    // A frame has to run after the flag changes so that the new tint reaches the image.
    Frame();
    EXPECT_EQ(button->State(), SelectionState::Disabled);
    EXPECT_EQ(image->Tint, button->Colors.Disabled);
    EXPECT_EQ(image->Color, glm::vec4(1.0f));  // the authored colour never changes
}

TEST_F(SelectableTest, TintsFadeOnUnscaledTimeSoPausedMenusStillReact) {
    button->Colors.FadeSeconds = 0.1f;
    Time::SetTimeScale(0.0f);
    Frame({Down({640, 360})});
    // One frame is shorter than the fade of 0.1 seconds, so the tint must still be on its way. The
    // pointer stays down during the 30 frames that follow, which keeps Pressed as the target.
    EXPECT_NE(image->Tint, button->Colors.Pressed);
    for (int i = 0; i < 30; ++i) {
        Frame();
    }
    EXPECT_NEAR(image->Tint.r, button->Colors.Pressed.r, 0.01f);
    // The time scale is global and would carry over into later tests. The checks above are
    // non-fatal, so this line runs even when one fails.
    Time::SetTimeScale(1.0f);
}

TEST_F(SelectableTest, AGroupThatIsNotInteractableDisablesEveryControlBelowIt) {
    int clicks = 0;
    button->OnClick.Add(&clicks, [&clicks] { ++clicks; });
    canvas->AddComponent<CanvasGroup>()->Interactable = false;
    Click({640, 360});
    // The selection is forced so that Enter has a target; otherwise the key would prove nothing
    // about the group. Press below then covers the direct call, which passes through neither
    // pointer nor keyboard.
    EventSystem::Current().SetSelectedObject(&button->GetGameObject(), true);
    Frame({KeyDown(Key::Enter)});
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(button->State(), SelectionState::Disabled);
    button->Press();
    EXPECT_EQ(clicks, 0);
}

TEST_F(SelectableTest, TheFocusRingShowsOnlyForKeyboardAndGamepadSelection) {
    // Draws afresh on each call and recognises the ring by its colour, so no other quad may share
    // that colour.
    const auto ringCount = [&] {
        int rings = 0;
        for (const render::UiQuad& q : Draw()) {
            rings += q.Color == button->FocusRingColor ? 1 : 0;
        }
        return rings;
    };
    Click({640, 360});
    EXPECT_TRUE(button->IsSelected());
    EXPECT_EQ(ringCount(), 0);
    Frame({KeyDown(Key::Right)});  // nowhere to go: the focus shows where it is
    EXPECT_EQ(button->State(), SelectionState::Selected);
    ASSERT_EQ(ringCount(), 1);
    // Taking the first quad also checks the order: the ring is drawn before the button's image and
    // so lies beneath it.
    const render::UiQuad ring = Draw().front();
    ExpectRect(ring.Rect, {536, 316, 208, 88});  // 4 logical pixels around the button
}

TEST_F(SelectableTest, APressEffectBesideTheButtonHearsEveryPointerEventAndTheSelection) {
    // The effect sits on the button's own object, so both handle the same events, and neither may
    // use them up before the other.
    auto* effect = image->GetGameObject().AddComponent<PressEffect>();
    int clicks = 0;
    button->OnClick.Add(&clicks, [&clicks] { ++clicks; });
    Frame({Move({640, 360})});
    Frame({Down({640, 360})});
    Frame({Up({640, 360})});
    Frame({Move({100, 100})});
    EXPECT_EQ(effect->Seen, (std::vector<std::string>{"enter", "down", "up", "exit"}));
    EXPECT_TRUE(effect->SelectedAtRelease);
    EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace engine::ui::uitest
