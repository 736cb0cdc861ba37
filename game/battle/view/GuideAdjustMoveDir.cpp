// Movement hint with a visible-time budget.
#include "game/battle/view/GuideAdjustMoveDir.h"

#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "game/battle/view/MyPointerInput.h"
#include "game/ui/Strings.h"
#include "game/ui/UIAppear.h"
#include "game/ui/UiFactory.h"
#include "game/ui/UiTheme.h"

namespace game {

// Shows a steering hint until its visible-time budget is spent. Build wires up the object, Init
// subscribes to the battle's begin event and the pointer area, and those events then drive Show
// and Hide. Update charges time to the budget only while the hint is up, and once it is spent Show
// does nothing. Destroy undoes the subscriptions, looking up the event's owner and the area again
// because either may have gone first.
GuideAdjustMoveDir* GuideAdjustMoveDir::Build(engine::GameObject& canvas,
                                              engine::Event<>& battleBegin,
                                              engine::ComponentId battleOwner,
                                              MyPointerInput* area) {
    engine::GameObject* root = engine::GameObject::Create("GuideAdjustMoveDir", &canvas);
    auto* guide = root->AddComponent<GuideAdjustMoveDir>();
    guide->_battleBeginEvent = &battleBegin;
    guide->_battleOwner = battleOwner;
    guide->_pointerInput = area;
    engine::GameObject* tips = engine::GameObject::Create("GuideTips", root);
    ui::Place(*tips, {0.5f, 0.72f}, {560.0f, 64.0f});
    ui::MakePanel(*tips, "GuideTipsBg", theme::kPanel, 32.0f, true);
    ui::LabelStyle style;
    style.Size = theme::kTextBody;
    ui::MakeLabel(*tips, "GuideTipsText", Tr("Guide.Steer"), style);
    tips->AddComponent<UIAppear>()->Kind = UIAppear::Style::FadeIn;
    guide->_tipsGo = tips;
    return guide;
}

bool GuideAdjustMoveDir::IsShowing() const {
    const engine::GameObject* tips = _tipsGo.Get();
    return tips != nullptr && tips->ActiveSelf();
}

// The flag keeps a second call from subscribing twice. Destroy does not reset it, so a destroyed
// hint can't be initialised again.
void GuideAdjustMoveDir::Init() {
    if (_initialised) {
        return;
    }
    _initialised = true;
    if (_battleBeginEvent != nullptr && engine::ResolveComponent(_battleOwner) != nullptr) {
        _battleBeginEvent->Add(this, &GuideAdjustMoveDir::OnBattleBegin);
    }
    if (MyPointerInput* area = _pointerInput.Get()) {
        area->PointerDownEvent.Add(this, &GuideAdjustMoveDir::OnPointerDown);
        area->PointerUpEvent.Add(this, &GuideAdjustMoveDir::OnPointerUp);
    }
    // The panel is built visible, so it is hidden here until the battle begins.
    Hide();
}

void GuideAdjustMoveDir::Destroy() {
    if (_battleBeginEvent != nullptr && engine::ResolveComponent(_battleOwner) != nullptr) {
        _battleBeginEvent->Remove(this, &GuideAdjustMoveDir::OnBattleBegin);
    }
    if (MyPointerInput* area = _pointerInput.Get()) {
        area->PointerDownEvent.Remove(this, &GuideAdjustMoveDir::OnPointerDown);
        area->PointerUpEvent.Remove(this, &GuideAdjustMoveDir::OnPointerUp);
    }
}

void GuideAdjustMoveDir::Show() {
    if (CanShow()) {
        if (engine::GameObject* tips = _tipsGo.Get()) {
            tips->SetActive(true);
        }
    }
}

void GuideAdjustMoveDir::Hide() {
    if (engine::GameObject* tips = _tipsGo.Get()) {
        tips->SetActive(false);
    }
}

void GuideAdjustMoveDir::Update() {
    if (!IsShowing()) {
        return;
    }
    // The timer carries over between showings: one second before a touch leaves two of the default
    // three for later.
    _timer += engine::Time::DeltaTime();
    if (_showDuration - _timer <= 0.0f) {
        Hide();
    }
}

}  // namespace game
