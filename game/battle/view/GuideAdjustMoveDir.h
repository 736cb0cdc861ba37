// The short hint that teaches steering: up when the battle begins, hidden while the player
// touches the steering area, back when the finger lifts, retired for good after a few seconds
// on screen in total.
#pragma once

#include <glm/vec2.hpp>

#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/scene/Component.h"

namespace engine {
class GameObject;
}

namespace game {

class MyPointerInput;

class GuideAdjustMoveDir : public engine::Component {
public:
    engine::Handle<engine::GameObject> _tipsGo;
    float _showDuration = 3.0f;  // total seconds the hint may be visible
    // The battle's begin event and the component that owns it (the battle controller), so the
    // hint never touches the event after its owner is gone.
    engine::Event<>* _battleBeginEvent = nullptr;
    engine::ComponentId _battleOwner;
    engine::Handle<MyPointerInput> _pointerInput;

    bool CanShow() const { return _showDuration - _timer > 0.0f; }
    bool IsShowing() const;
    float VisibleSeconds() const { return _timer; }

    // Subscribes to the battle's begin and the area's pointer events, then hides the hint.
    void Init();
    void Destroy();
    void Show();
    void Hide();
    void OnBattleBegin() { Show(); }
    void OnPointerDown(glm::vec2 /*pos*/) { Hide(); }
    void OnPointerUp(glm::vec2 /*pos*/) { Show(); }

    void Start() override { Init(); }
    void Update() override;
    void OnDestroy() override { Destroy(); }

    // The hint (a panel with the steering text) under `canvas`, wired to the battle and area.
    static GuideAdjustMoveDir* Build(engine::GameObject& canvas, engine::Event<>& battleBegin,
                                     engine::ComponentId battleOwner, MyPointerInput* area);

private:
    float _timer = 0.0f;
    bool _initialised = false;
};

}  // namespace game
