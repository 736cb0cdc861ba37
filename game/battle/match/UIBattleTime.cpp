// Battle clock view.
#include "game/battle/match/UIBattleTime.h"

#include "engine/core/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/battle/match/BattleLogic.h"
#include "game/battle/match/BattleTimer.h"
#include "game/core/Timer.h"
#include "game/ui/AudioService.h"
#include "game/ui/SoundNames.h"
#include "game/ui/UIAppear.h"
#include "game/ui/UiFactory.h"
#include "game/ui/UiTheme.h"

namespace game {

// Shows the battle clock and replaces it with a large countdown near the end. Build creates both
// displays, Init subscribes to a BattleTimer and hides the view, and the timer's begin, change and
// end events then drive it. Begin and change both go through RefreshTime, which reads the timer's
// current value and picks the display. The countdown text doubles as the record of the last value
// announced.
UIBattleTime* UIBattleTime::Build(engine::GameObject& canvas) {
    engine::GameObject* root = engine::GameObject::Create("UIBattleTime", &canvas);
    engine::ui::RectOf(*root).Stretch();
    auto* view = root->AddComponent<UIBattleTime>();

    engine::GameObject* clock = engine::GameObject::Create("BattleClock", root);
    ui::Place(*clock, {0.5f, 0.0f}, {168.0f, 64.0f}, {0.0f, 16.0f});
    ui::MakePanel(*clock, "BattleClockBg", theme::kPanel, theme::kPanelRadius, true);
    ui::LabelStyle style;
    style.Size = 40.0f;
    view->_text = ui::MakeLabel(*clock, "BattleClockText", "", style);
    view->_clockPanel = clock;
    view->_go = root;

    engine::GameObject* special = engine::GameObject::Create("BattleCountdown", root);
    // Above the player's digger, which the camera keeps near the middle: the last seconds never
    // hide what is about to happen around it.
    ui::Place(*special, {0.5f, 0.27f}, {400.0f, 200.0f});
    ui::LabelStyle big;
    big.Size = theme::kTextHuge;
    big.Color = theme::kMasterYellow;
    big.Outline = 5.0f;
    view->_specialText = ui::MakeLabel(*special, "BattleCountdownText", "", big);
    special->AddComponent<UIAppear>()->Kind = UIAppear::Style::Pop;
    // Stays off until RefreshTime first gets a value in the countdown range.
    special->SetActive(false);
    view->_specialGo = special;
    return view;
}

// Takes the timer from the running battle and passes the battle's id along as its owner; without a
// battle the view remains unattached.
void UIBattleTime::Init() {
    if (BattleLogic* battle = BattleLogic::Instance()) {
        Init(battle->BattleTimer(), battle->Id());
    }
}

void UIBattleTime::Init(BattleTimer& timer, engine::ComponentId owner) {
    // Drops any earlier subscription first, so calling Init again does not make one event arrive
    // twice.
    Destroy();
    _battleTimer = &timer;
    _timerOwner = owner;
    _battleTimer->BeginTimeEvent.Add(this, &UIBattleTime::OnBeginTime);
    _battleTimer->EndTimeEvent.Add(this, &UIBattleTime::OnEndTime);
    _battleTimer->ChangeTimeEvent.Add(this, &UIBattleTime::OnTimeChanged);
    Hide();
}

// With no owner id the timer is assumed to be alive, so whoever passed it in must keep it until
// this runs. Clearing the pointer afterwards makes repeated calls harmless.
void UIBattleTime::Destroy() {
    // The clock lives as long as its battle controller; it may be gone first at a scene load.
    if (_battleTimer != nullptr &&
        (!_timerOwner || engine::ResolveComponent(_timerOwner) != nullptr)) {
        _battleTimer->BeginTimeEvent.Remove(this, &UIBattleTime::OnBeginTime);
        _battleTimer->EndTimeEvent.Remove(this, &UIBattleTime::OnEndTime);
        _battleTimer->ChangeTimeEvent.Remove(this, &UIBattleTime::OnTimeChanged);
    }
    _battleTimer = nullptr;
}

void UIBattleTime::Show() {
    if (engine::GameObject* go = _go.Get()) {
        go->SetActive(true);
    }
}

void UIBattleTime::Hide() {
    if (engine::GameObject* go = _go.Get()) {
        go->SetActive(false);
    }
}

void UIBattleTime::OnBeginTime() {
    if (engine::ui::Text* special = _specialText.Get()) {
        // Text left from an earlier countdown would match the same value in a new one, and
        // RefreshTime would then skip its display and sound.
        special->Content.clear();
    }
    if (_battleTimer != nullptr) {
        // Refreshed before Show, so the clock does not appear with an outdated time.
        RefreshTime(_battleTimer->CurTime());
    }
    Show();
}

void UIBattleTime::OnTimeChanged(float /*time*/) {
    if (_battleTimer != nullptr) {
        // The event's own argument is ignored in favour of CurTime(), the same source OnBeginTime
        // uses, so both paths show the same number.
        RefreshTime(_battleTimer->CurTime());
    }
}

void UIBattleTime::OnEndTime() {
    Hide();
}

// Above `_maxSpecialValue` the normal clock is shown; at that value and below it gives way to the
// countdown. If the limit were 5, then 6 would still use the clock and 5 would be the first big
// number.
void UIBattleTime::RefreshTime(int time) {
    const std::string str = Timer::FormatStr(static_cast<float>(time));
    engine::ui::Text* text = _text.Get();
    engine::GameObject* panel = _clockPanel.Get();
    if (time > _maxSpecialValue) {
        if (text != nullptr) {
            text->Content = str;
        }
        if (panel != nullptr) {
            panel->SetActive(true);
        }
        return;
    }
    if (text != nullptr) {
        text->Content.clear();
    }
    if (panel != nullptr) {
        panel->SetActive(false);
    }
    engine::ui::Text* special = _specialText.Get();
    engine::GameObject* specialGo = _specialGo.Get();
    // Several change events can carry the same displayed time. Leaving here when the text is
    // unchanged keeps the pop and the tick to one per new value.
    if (special == nullptr || special->Content == str) {
        return;
    }
    // Switched off and on again around the text change, so the object carrying the pop effect is
    // activated afresh for each value.
    if (specialGo != nullptr) {
        specialGo->SetActive(false);
    }
    special->Content = str;
    if (specialGo != nullptr) {
        specialGo->SetActive(true);
    }
    // Reached only after the text has changed, so the sound follows the number on screen.
    if (AudioService* audio = AudioService::Instance()) {
        audio->PlayUIAudio(sounds::kCountdownTick);
    }
}

}  // namespace game
