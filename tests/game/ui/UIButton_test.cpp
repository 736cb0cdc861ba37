// The game's button on the kit's event system: the click tolerance, direct mode, the logical
// off switch, the press curve's halves and their reversal, time scale, and the plain effect.
#include "game/ui/UIButton.h"

#include <gtest/gtest.h>

#include "engine/time/Time.h"
#include "engine/ui/UiFixture.h"
#include "game/ui/UICurveCfg.h"

namespace game {
namespace {

using engine::ui::uitest::UiFixture;

class UIButtonTest : public UiFixture {
protected:
    UIButtonTest() {
        engine::GameObject* canvas = MakeCanvas();
        _image = MakeImage(canvas, "Btn", {0.5f, 0.5f}, {200.0f, 100.0f});
        _button = _image->GetGameObject().AddComponent<UIButton>();
        _button->PressCurveType = UIButton::BehaviorType::Custom;
        // Shrinks to 0.8 over the first 0.2 s, grows back over the next 0.2 s.
        _button->PressCurve = engine::AnimationCurve(
            {{0.0f, 1.0f, -1.0f, -1.0f}, {0.2f, 0.8f, 0.0f, 0.0f}, {0.4f, 1.0f, 1.0f, 1.0f}});
        _button->OnClickEvent.Add(this, [this] { ++_clicks; });
    }
    float Scale() const { return _button->GetTransform().LocalScale().x; }

    engine::ui::Image* _image = nullptr;
    UIButton* _button = nullptr;
    int _clicks = 0;
    const glm::vec2 _centre{640.0f, 360.0f};
};

TEST_F(UIButtonTest, AFingerMayMoveAlittleAndStillClick) {
    struct Case {
        float Moved;
        int Clicks;
    };
    // 34 squared is 1156, below 1200; 35 squared is 1225.
    for (const Case c : {Case{0.0f, 1}, Case{34.0f, 1}, Case{35.0f, 0}}) {
        _clicks = 0;
        Frame({Move(_centre), Down(_centre)});
        Frame({Move(_centre + glm::vec2(c.Moved, 0.0f)), Up(_centre + glm::vec2(c.Moved, 0.0f))});
        EXPECT_EQ(_clicks, c.Clicks) << c.Moved;
    }
}

TEST_F(UIButtonTest, DirectModeClicksOnlyOnTheKitsClick) {
    _button->IsDirectMode = true;
    Frame({Move(_centre), Down(_centre)});
    // Released 20 pixels away but still over the button: the kit's click comes, not the
    // tolerance test's.
    Frame({Move(_centre + glm::vec2(20.0f, 0.0f)), Up(_centre + glm::vec2(20.0f, 0.0f))});
    EXPECT_EQ(_clicks, 1);
}

TEST_F(UIButtonTest, ALogicallyDisabledButtonIgnoresInputUnlessToldNotTo) {
    _button->SetIsLogicEnable(false);
    Click(_centre);
    EXPECT_EQ(_clicks, 0);
    EXPECT_EQ(_button->state(), UIButton::State::Normal);
    _button->IsSyncLogicEnableClick = false;
    Click(_centre);
    EXPECT_EQ(_clicks, 1);
}

TEST_F(UIButtonTest, ReleasingDuringThePressHalfContinuesFromTheSameScale) {
    Frame({Move(_centre), Down(_centre)});
    for (int i = 0; i < 5; ++i) {
        Frame();  // a twelfth of a second into the press half
    }
    const float reached = Scale();
    EXPECT_LT(reached, 1.0f);
    EXPECT_GT(reached, 0.8f);
    EXPECT_EQ(_button->PressPlayType(), UIButton::PlayType::Positive);
    Frame({Up(_centre)});
    EXPECT_EQ(_button->PressPlayType(), UIButton::PlayType::Negative);
    // The release half starts where the curve shows the same scale (within a 0.02 s step).
    EXPECT_NEAR(Scale(), reached, 0.03f);
    for (int i = 0; i < 40; ++i) {
        Frame();
    }
    EXPECT_EQ(_button->PressPlayType(), UIButton::PlayType::Stop);
    EXPECT_FLOAT_EQ(Scale(), 1.0f);
}

TEST_F(UIButtonTest, ACurveOfTwoKeysLeavesTheButtonUnscaled) {
    _button->PressCurve = engine::AnimationCurve({{0.0f, 1.0f}, {0.2f, 0.5f}});
    Frame({Move(_centre), Down(_centre)});
    Frame();
    EXPECT_FLOAT_EQ(Scale(), 1.0f);
    EXPECT_EQ(_button->GetPressCurve(), nullptr);
}

TEST_F(UIButtonTest, APausedGameHoldsThePressUnlessTheButtonIgnoresTimeScale) {
    engine::Time::SetTimeScale(0.0f);
    Frame({Move(_centre), Down(_centre)});
    Frame();
    Frame();
    EXPECT_FLOAT_EQ(Scale(), 1.0f);
    _button->IgnoreTimeScaleTween = true;
    Frame();
    EXPECT_LT(Scale(), 1.0f);
    engine::Time::SetTimeScale(1.0f);
}

TEST_F(UIButtonTest, ThePlainEffectRunsOnRealSecondsAndGrowsBackFromWhereItGot) {
    auto* effect = _image->GetGameObject().AddComponent<UIBtnScaleEffect>();
    engine::Time::SetTimeScale(0.0f);  // it keeps animating while the game is paused
    Frame({Move(_centre), Down(_centre)});
    for (int i = 0; i < 6; ++i) {
        Frame();  // 0.1 s of the 0.2 s shrink
    }
    const float halfway = _image->GetTransform().LocalScale().x;
    EXPECT_NEAR(halfway, 1.0f - 0.15f * (7.0f / 12.0f), 0.02f);
    Frame({Up(_centre)});
    EXPECT_NEAR(_image->GetTransform().LocalScale().x, halfway, 0.02f);
    for (int i = 0; i < 12; ++i) {
        Frame();
    }
    EXPECT_FALSE(effect->Running());
    EXPECT_FLOAT_EQ(_image->GetTransform().LocalScale().x, 1.0f);
    engine::Time::SetTimeScale(1.0f);
}

TEST(UICurveCfg, NamesMatchIgnoringCaseAndBrokenRecordsAreSkipped) {
    engine::Engine engine;
    auto* cfg = engine::GameObject::Create("cfg")->AddComponent<UICurveCfg>();
    const auto json = nlohmann::json::parse(R"({"CurveDatas": [
        {"Name": "Normal", "Curve": [[0, 1], [0.1, 0.9], [0.2, 1]]},
        {"Name": "Broken", "Curve": [[0]]},
        {"Curve": [[0, 1]]}
    ]})");
    ASSERT_TRUE(cfg->Load(json, "test"));
    EXPECT_EQ(cfg->CurveDatas.size(), 1u);
    EXPECT_NE(cfg->GetCurve("normal"), nullptr);
    EXPECT_EQ(cfg->GetCurve("Broken"), nullptr);
    EXPECT_EQ(cfg->GetCurve(""), nullptr);
    EXPECT_FALSE(cfg->Load(nlohmann::json::parse("[]"), "test"));
}

}  // namespace
}  // namespace game
