// The steering hint's visible-time budget across touches.
#include "game/battle/view/GuideAdjustMoveDir.h"

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/scene/GameObject.h"
#include "game/battle/view/MyPointerInput.h"
#include "game/ui/UiFactory.h"

namespace game {
namespace {

// Drives the steering hint with a begin event and pointer events while the engine steps 0.01 s at
// a time. The begin event or a lifted finger shows the hint, a touch hides it, and only the time
// it is visible counts against a budget of three seconds. Once that is spent the hint stays
// hidden. The tests raise the events directly and use RunTo to move the clock between them.
class GuideTest : public ::testing::Test {
protected:
    GuideTest() {
        _owner = engine::GameObject::Create("Battle")->AddComponent<Owner>();
        engine::GameObject* canvas = ui::MakeCanvas("Canvas", 0);
        _area = ui::MakeNode(*canvas, "Area")->AddComponent<MyPointerInput>();
        _guide = GuideAdjustMoveDir::Build(*canvas, _begin, _owner->Id(), _area);
        _engine.Step();  // the hint starts hidden
    }
    // Runs until `seconds` of game time passed since the start, at 100 frames a second.
    void RunTo(double seconds) {
        // The small slack absorbs rounding in the summed frame times, which could otherwise cost
        // an extra step.
        while (_engine.GetTime().Time < seconds - 1e-6) {
            _engine.Step();
        }
    }
    struct Owner : engine::Component {};

    // The first data member, so the engine exists before the constructor body creates objects.
    engine::Engine _engine{[] {
        engine::EngineOptions o;
        o.FrameSeconds = 0.01;
        return o;
    }()};
    engine::Event<> _begin;
    Owner* _owner = nullptr;
    MyPointerInput* _area = nullptr;
    GuideAdjustMoveDir* _guide = nullptr;
};

TEST_F(GuideTest, ShowsThreeSecondsInAllAcrossATouch) {
    EXPECT_FALSE(_guide->IsShowing());
    const double start = _engine.GetTime().Time;
    _begin.Raise();
    EXPECT_TRUE(_guide->IsShowing());
    RunTo(start + 1.0);
    _area->PointerDownEvent.Raise({10.0f, 10.0f});
    EXPECT_FALSE(_guide->IsShowing());
    RunTo(start + 5.0);
    // One second was used before the touch, so two remain: the hint must end at 5 + 2 = 7 s. The
    // four hidden seconds cost nothing.
    _area->PointerUpEvent.Raise({10.0f, 10.0f});
    EXPECT_TRUE(_guide->IsShowing());
    RunTo(start + 6.9);
    EXPECT_TRUE(_guide->IsShowing());
    RunTo(start + 7.05);
    EXPECT_FALSE(_guide->IsShowing());
    EXPECT_NEAR(_guide->VisibleSeconds(), 3.0, 0.02);
    // Retired: a later lift shows nothing.
    _area->PointerUpEvent.Raise({10.0f, 10.0f});
    EXPECT_FALSE(_guide->IsShowing());
}

TEST_F(GuideTest, ALiftBeforeTheBattleBeginsSpendsTheSameBudget) {
    _area->PointerUpEvent.Raise({0.0f, 0.0f});
    EXPECT_TRUE(_guide->IsShowing());
    RunTo(_engine.GetTime().Time + 2.0);
    _begin.Raise();
    // 2.0 s + 1.1 s exceeds the budget. Had the begin event refilled it, the hint would still be
    // showing here.
    RunTo(_engine.GetTime().Time + 1.1);
    EXPECT_FALSE(_guide->IsShowing());
}

}  // namespace
}  // namespace game
