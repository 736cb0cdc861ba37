// The battle clock on screen: the remaining time in a small panel, and over the last seconds a
// big countdown that pops in and ticks once per whole second (and once more at zero).
#pragma once

#include <string>

#include "engine/core/Handle.h"
#include "engine/scene/Component.h"

namespace engine {
class GameObject;
}
namespace engine::ui {
class Text;
}

namespace game {

class BattleTimer;

class UIBattleTime : public engine::Component {
public:
    // From this many remaining seconds down the big countdown replaces the normal display.
    int _maxSpecialValue = 10;
    engine::Handle<engine::GameObject> _go;  // the whole clock view
    engine::Handle<engine::ui::Text> _text;  // the normal display
    // The big countdown; re-activating it replays its appearance.
    engine::Handle<engine::GameObject> _specialGo;
    engine::Handle<engine::ui::Text> _specialText;
    // The normal display's backing, hidden while the normal display is empty.
    engine::Handle<engine::GameObject> _clockPanel;

    void Start() override { Init(); }
    void OnDestroy() override { Destroy(); }

    // Attaches to the battle controller's clock.
    void Init();
    // Attaches to `timer`, which lives as long as the component `owner`.
    void Init(BattleTimer& timer, engine::ComponentId owner);
    void Destroy();
    void Show();
    void Hide();
    void RefreshTime(int time);
    void OnBeginTime();
    void OnTimeChanged(float time);
    void OnEndTime();

    // Builds the view (panel, normal text, big countdown) under `canvas` and the component that
    // drives it.
    static UIBattleTime* Build(engine::GameObject& canvas);

private:
    BattleTimer* _battleTimer = nullptr;
    engine::ComponentId _timerOwner;  // the battle the clock belongs to
};

}  // namespace game
