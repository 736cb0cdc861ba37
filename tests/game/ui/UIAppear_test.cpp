// Appear animations: a style chosen right after the component is added (as every screen does)
// plays as that style alone and ends at the object's resting state.
#include "game/ui/UIAppear.h"

#include <gtest/gtest.h>

#include "engine/ui/UiFixture.h"

namespace game {
namespace {

using engine::ui::uitest::UiFixture;

class UIAppearTest : public UiFixture {
protected:
    engine::GameObject* Node() {
        return MakeNode(MakeCanvas(), "Appearing", {0.5f, 0.5f}, {100.0f, 40.0f}, {30.0f, 200.0f});
    }
    void RunSeconds(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60.0f) + 1; ++i) {
            Frame();
        }
    }
};

TEST_F(UIAppearTest, AStyleChosenAfterAddingEndsAtTheRestingState) {
    for (const UIAppear::Style style :
         {UIAppear::Style::Pop, UIAppear::Style::FadeIn, UIAppear::Style::FloatUp}) {
        engine::GameObject* go = Node();
        auto* appear = go->AddComponent<UIAppear>();
        appear->Kind = style;
        Frame();
        if (style == UIAppear::Style::FadeIn) {
            // Mid-way: faded, never grown.
            EXPECT_FLOAT_EQ(go->GetTransform().LocalScale().x, 1.0f);
            EXPECT_LT(go->GetComponent<engine::ui::CanvasGroup>()->Alpha, 0.5f);
        }
        RunSeconds(appear->Duration + appear->HoldSeconds + 0.1f);
        ASSERT_FALSE(appear->Playing());
        EXPECT_FLOAT_EQ(go->GetTransform().LocalScale().x, 1.0f) << static_cast<int>(style);
        if (style == UIAppear::Style::FloatUp) {
            // Rose from where it was placed, not from the parent's origin.
            const glm::vec2 at = engine::ui::RectOf(*go).AnchoredPosition();
            EXPECT_FLOAT_EQ(at.x, 30.0f);
            EXPECT_FLOAT_EQ(at.y, 200.0f - appear->Rise);
        } else if (auto* group = go->GetComponent<engine::ui::CanvasGroup>()) {
            EXPECT_FLOAT_EQ(group->Alpha, 1.0f) << static_cast<int>(style);
        }
    }
}

TEST_F(UIAppearTest, AFadeTurnedIntoAPopIsNotLeftInvisible) {
    engine::GameObject* go = Node();
    auto* appear = go->AddComponent<UIAppear>();
    appear->Kind = UIAppear::Style::FadeIn;
    Frame();
    appear->Kind = UIAppear::Style::Pop;
    RunSeconds(appear->Duration + 0.1f);
    EXPECT_FLOAT_EQ(go->GetComponent<engine::ui::CanvasGroup>()->Alpha, 1.0f);
    EXPECT_FLOAT_EQ(go->GetTransform().LocalScale().x, 1.0f);
}

}  // namespace
}  // namespace game
