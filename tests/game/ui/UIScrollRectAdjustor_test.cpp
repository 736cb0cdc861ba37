// Scroll snapping: where a release comes to rest (nearest cell, by direction, the left end, no
// cell distance at all), the glide's speed, a glide without speed, and a frozen game; and the
// swipe hint at both ends of the list.
#include "game/ui/UIScrollRectAdjustor.h"

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Widgets.h"
#include "game/ui/UiFactory.h"

namespace game {
namespace {

class ScrollSnapTest : public ::testing::Test {
protected:
    ScrollSnapTest() {
        engine::GameObject* canvas = ui::MakeCanvas("TestCanvas", 0);
        _view = engine::ui::CreateScrollView(canvas, "List", {600.0f, 200.0f}, true, false);
        auto* grid = _view.Content->GetGameObject().AddComponent<engine::ui::GridLayoutGroup>();
        grid->CellSize = {200.0f, 180.0f};
        grid->Spacing = {20.0f, 0.0f};
        // Wider than the view, so no position in these tests is past the list's end.
        _view.Content->SizeDelta = {2000.0f, 200.0f};
        _adjustor = _view.Scroll->GetGameObject().AddComponent<UIScrollRectAdjustor>();
        _engine.Step();
    }
    float X() const { return _view.Scroll->ContentPosition().x; }

    engine::Engine _engine;
    engine::ui::ScrollView _view;
    UIScrollRectAdjustor* _adjustor = nullptr;
};

TEST_F(ScrollSnapTest, AReleaseComesToRestOnACell) {
    EXPECT_FLOAT_EQ(_adjustor->XOffset(), 220.0f);  // cell width + spacing
    struct Case {
        float MinX;
        bool ByDirection;
        bool Left;
        float Release;
        float Rest;
    };
    const Case cases[] = {
        {-660.0f, false, false, -300.0f, -220.0f},  // 80 away against 140
        {-660.0f, false, false, -330.0f, -440.0f},  // a tie goes to the farther cell
        {-660.0f, false, false, -100.0f, 0.0f},
        {-660.0f, true, true, -300.0f, -440.0f},    // moving left: the next cell left
        {-660.0f, true, false, -300.0f, -220.0f},   // moving right: the next cell right
        {-500.0f, false, false, -600.0f, -500.0f},  // past the left end: the end
        {-500.0f, true, true, -480.0f, -500.0f},    // a cell beyond the end is raised to it
        {-660.0f, false, false, -1e9f, -660.0f},
    };
    for (const Case& c : cases) {
        _adjustor->_shouldBaseOnMoveDir = c.ByDirection;
        _adjustor->SetMeasures(c.MinX, 220.0f, c.Left);
        EXPECT_FLOAT_EQ(_adjustor->GetSuitableX(c.Release), c.Rest)
            << c.Release << " min " << c.MinX << (c.ByDirection ? " by direction" : "");
    }
    // Without a distance between cells there is nothing to snap to, and nothing loops.
    _adjustor->SetMeasures(-660.0f, 0.0f, false);
    EXPECT_FLOAT_EQ(_adjustor->GetSuitableX(-123.0f), -123.0f);
    EXPECT_FLOAT_EQ(_adjustor->GetSuitableX(-900.0f), -660.0f);
}

TEST_F(ScrollSnapTest, TheGlideTakesItsDistanceOverTheSpeedAndHoldsWhileFrozen) {
    _engine.SetFrameSeconds(0.01);
    _adjustor->StartAutoMove(-300.0f, -520.0f);  // 220 at 3000 per second: about 0.073 s
    EXPECT_TRUE(_adjustor->IsGliding());
    engine::Time::SetTimeScale(0.0f);
    _engine.RunFrames(20);
    EXPECT_TRUE(_adjustor->IsGliding());
    EXPECT_FLOAT_EQ(X(), -300.0f);
    engine::Time::SetTimeScale(1.0f);
    _engine.RunFrames(4);
    EXPECT_TRUE(_adjustor->IsGliding());
    EXPECT_LT(X(), -300.0f);
    EXPECT_GT(X(), -520.0f);
    _engine.RunFrames(4);
    EXPECT_FALSE(_adjustor->IsGliding());
    EXPECT_FLOAT_EQ(X(), -520.0f);

    // No speed, or no distance: straight to the end, no division by zero.
    _adjustor->_moveSpeed = 0.0f;
    _adjustor->StartAutoMove(-520.0f, -220.0f);
    EXPECT_FALSE(_adjustor->IsGliding());
    EXPECT_FLOAT_EQ(X(), -220.0f);
    _adjustor->_moveSpeed = 3000.0f;
    _adjustor->StartAutoMove(-220.0f, -220.0f);
    EXPECT_FALSE(_adjustor->IsGliding());
}

TEST_F(ScrollSnapTest, TheSwipeHintPointsWhereThereIsMoreToSee) {
    engine::GameObject* canvas = &_view.Scroll->GetGameObject();
    engine::GameObject* hint = engine::GameObject::Create("Hint", canvas);
    auto* guide = hint->AddComponent<GuideUIScrollRectSlide>();
    guide->_scollRect = _view.Scroll;
    guide->_leftSlideGo = engine::GameObject::Create("Left", hint);
    guide->_rightSlideGo = engine::GameObject::Create("Right", hint);
    for (int i = 0; i < 6; ++i) {
        engine::GameObject::Create("Cell", &_view.Content->GetGameObject());
    }
    _engine.Step();
    _view.Scroll->SetNormalizedPosition({0.0f, 0.0f});
    guide->Show();
    EXPECT_TRUE(guide->_rightSlideGo.Get()->ActiveSelf());
    EXPECT_FALSE(guide->_leftSlideGo.Get()->ActiveSelf());
    _view.Scroll->SetNormalizedPosition({1.0f, 0.0f});
    guide->Show();
    EXPECT_TRUE(guide->_leftSlideGo.Get()->ActiveSelf());
    EXPECT_FALSE(guide->_rightSlideGo.Get()->ActiveSelf());
    guide->Hide();
    EXPECT_FALSE(guide->_leftSlideGo.Get()->ActiveSelf());
    EXPECT_FALSE(guide->_rightSlideGo.Get()->ActiveSelf());
}

}  // namespace
}  // namespace game
