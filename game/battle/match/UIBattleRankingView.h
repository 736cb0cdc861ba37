// The live ranking in a corner of the battle: the leading rows always, then a separator and
// the player's own row when the player is not among the leaders. One row view per ranking
// row, keyed by the row object; the player's row is marked by more than its colour.
#pragma once

#include <map>

#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/scene/Component.h"
#include "engine/scene/Template.h"
#include "game/battle/match/PlayerRankingInfo.h"

namespace engine {
class GameObject;
}
namespace engine::ui {
class Text;
}

namespace game {

class BattleRankingSys;

// One row: place, name and score.
class UIBattleRankingInfoView : public engine::Component {
public:
    engine::Handle<engine::GameObject> _go;
    engine::Handle<engine::ui::Text> _rankingText;
    engine::Handle<engine::ui::Text> _nameText;
    engine::Handle<engine::ui::Text> _scoreText;

    // Texts: place = index + 1, the name, the score; yellow for the master's row, white else.
    void SetContent(int index, const PlayerRankingInfo& info);
    void Init(int index, const PlayerRankingInfo& info) {
        SetContent(index, info);
        Hide();
    }
    void Show();
    void Hide();
    // Destroys the row's scene object.
    void Destroy();

    // The row template: a row under `parent` with its background controller.
    static const engine::Template& Template();
};

// Picks a row's background: `_bg1` for the player's own row, `_bg2` for the others.
class UIBattleRankingInfoViewBgCtr : public engine::Component {
public:
    engine::Handle<engine::GameObject> _bg1;
    engine::Handle<engine::GameObject> _bg2;
    void SetBg(bool isMaster);
};

class UIBattleRankingView : public engine::Component {
public:
    int _needShowTopX = 3;
    const engine::Template* _infoTemplate = &UIBattleRankingInfoView::Template();
    engine::Handle<engine::GameObject> _rowsParent;  // where row copies are made
    engine::Handle<engine::GameObject> _separatorGo;
    engine::Event<> RefreshDisplayEvent;

    void Start() override;
    void OnDestroy() override { Destroy(); }

    void Init(BattleRankingSys& sys);
    void Destroy();
    void CreateInfoDict(const PlayerRankingList& infos);
    void ClearInfoDict();
    void RefreshDisplay(const PlayerRankingList& infos);
    void OnBeginRanking(const PlayerRankingList& infos);
    void OnEndRanking();
    void OnRankingChanged(const PlayerRankingList& infos);

    UIBattleRankingInfoView* ViewOf(const PlayerRankingInfo* info) const;
    std::size_t ViewCount() const { return _infoDict.size(); }

    // Builds the corner panel, its rows parent and separator, and the view, under `canvas`.
    static UIBattleRankingView* Build(engine::GameObject& canvas);

private:
    void ShowBacking(bool shown);
    BattleRankingSys* _sys = nullptr;
    engine::ComponentId _sysOwner;
    std::map<const PlayerRankingInfo*, engine::Handle<UIBattleRankingInfoView>> _infoDict;
};

}  // namespace game
