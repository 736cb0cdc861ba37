// The frame the skin and map windows share: a modal panel with a moving backdrop, a title
// and a close button, and a one-row list of cards that snaps to its cells.
#pragma once

#include <glm/vec2.hpp>

#include <functional>
#include <string>

#include "engine/core/Handle.h"
#include "engine/ui/Widgets.h"
#include "game/progress/AdReward.h"

namespace engine {
class GameObject;
}

namespace game {

class StartBattleScene;

// The window "<name>" (a dimmer and a panel) under `root`; its close button is
// "<name without Wnd>CloseBtn". Answers the panel.
engine::GameObject* BuildSelectionWindow(engine::GameObject& root, const std::string& name,
                                         const std::string& title,
                                         engine::ui::Button*& closeButton);
// A horizontal list of `cell`-sized cards in one row under `panel`, snapping to its cells.
engine::ui::ScrollView BuildCardRow(engine::GameObject& panel, const std::string& name,
                                    glm::vec2 cell);
// Puts card `index` in the middle of the list's view, as far as the list can scroll.
void CentreCard(engine::ui::ScrollRect& scroll, int index);
// A "try once" card's flow: a rewarded video for `reward`, then the battle starts from `scene`
// if `trialIsSet` says the reward really set the trial (a failed payout leaves no battle).
void WatchTrialThenStartBattle(AdReward reward, engine::Handle<StartBattleScene> scene,
                               std::function<bool()> trialIsSet);
// Whether two pixel rectangles share any pixel.
bool Overlaps(const engine::render::RectPx& a, const engine::render::RectPx& b);

}  // namespace game
