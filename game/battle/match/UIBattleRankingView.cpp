// Live ranking view: rows per ranking row, the leaders, the separator and the player's row.
#include "game/battle/match/UIBattleRankingView.h"

#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/battle/match/BattleLogic.h"
#include "game/battle/match/BattleRankingSys.h"
#include "game/ui/UiFactory.h"
#include "game/ui/UiTheme.h"

namespace game {

namespace {

// Shows the live ranking during a battle. BuildRow supplies the row template, and
// UIBattleRankingView makes one hidden widget per ranking row when the ranking begins, stored
// under the row object's address. Each ranking change runs RefreshDisplay, which rewrites,
// reorders and shows the leaders and the player's row and hides the rest. The end of the ranking
// destroys the widgets and hides the backing. Sibling order under the rows parent decides where
// the grid puts each row and the separator.
constexpr glm::vec2 kRowSize{300.0f, 38.0f};

// Builds one row without a parent: two alternative backgrounds first, then the three texts, with
// the handles stored in the row's two components. Texts start empty and are filled by SetContent;
// SetBg later chooses the background.
engine::GameObject* BuildRow(const engine::Template& /*tpl*/) {
    engine::GameObject* row = engine::GameObject::Create("RankingRow");
    engine::ui::RectOf(*row);
    auto* view = row->AddComponent<UIBattleRankingInfoView>();
    auto* bg = row->AddComponent<UIBattleRankingInfoViewBgCtr>();
    view->_go = row;

    // The player's row: a warm band, a bar and an arrow, so it stands out without colour too.
    engine::ui::Image* own =
        ui::MakePanel(*row, "RankingRowOwnBg", theme::kRowMaster, 10.0f, false);
    // The bar and the arrow are children of the player's background, so switching that background
    // off hides them as well.
    engine::GameObject* bar = engine::GameObject::Create("RankingRowOwnBar", &own->GetGameObject());
    ui::Place(*bar, {0.0f, 0.5f}, {6.0f, 30.0f}, {2.0f, 0.0f});
    bar->AddComponent<engine::ui::Image>()->Color = theme::kMasterYellow;
    engine::GameObject* arrow =
        engine::GameObject::Create("RankingRowOwnArrow", &own->GetGameObject());
    ui::Place(*arrow, {0.0f, 0.5f}, {24.0f, 38.0f}, {-26.0f, 0.0f});
    ui::LabelStyle arrowStyle;
    arrowStyle.Size = 24.0f;
    arrowStyle.Color = theme::kMasterYellow;
    ui::MakeLabel(*arrow, "RankingRowOwnArrowText", "▶", arrowStyle);
    bg->_bg1 = &own->GetGameObject();
    bg->_bg2 =
        &ui::MakePanel(*row, "RankingRowBg", theme::kRowOther, 10.0f, false)->GetGameObject();

    // One style object serves all three labels and is changed between the calls, so their order
    // matters: the place uses the default alignment, the name Start and the score End.
    ui::LabelStyle style;
    style.Size = theme::kTextBody;
    engine::GameObject* rank = engine::GameObject::Create("RankingRowPlace", row);
    ui::Place(*rank, {0.0f, 0.5f}, {40.0f, kRowSize.y}, {10.0f, 0.0f});
    view->_rankingText = ui::MakeLabel(*rank, "RankingRowPlaceText", "", style);
    engine::GameObject* name = engine::GameObject::Create("RankingRowName", row);
    ui::Place(*name, {0.0f, 0.5f}, {170.0f, kRowSize.y}, {54.0f, 0.0f});
    style.AlignX = engine::render::TextAlign::Start;
    view->_nameText = ui::MakeLabel(*name, "RankingRowNameText", "", style);
    engine::GameObject* score = engine::GameObject::Create("RankingRowScore", row);
    ui::Place(*score, {1.0f, 0.5f}, {70.0f, kRowSize.y}, {-10.0f, 0.0f});
    style.AlignX = engine::render::TextAlign::End;
    view->_scoreText = ui::MakeLabel(*score, "RankingRowScoreText", "", style);
    return row;
}

}  // namespace

// --- a row ------------------------------------------------------------------------------

const engine::Template& UIBattleRankingInfoView::Template() {
    // Built on the first call and kept for the rest of the program, so the pointers that the views
    // hold to it stay valid.
    static const engine::Template tpl{"UIBattleRankingInfoView", nlohmann::json::object(),
                                      BuildRow};
    return tpl;
}

// Takes a zero-based index, so index 0 is written as "1". Each text is checked on its own, and a
// row lacking one of them still updates the others.
void UIBattleRankingInfoView::SetContent(int index, const PlayerRankingInfo& info) {
    const glm::vec4 colour = info.IsMaster ? theme::kMasterYellow : theme::kWhite;
    if (engine::ui::Text* t = _rankingText.Get()) {
        t->Content = std::to_string(index + 1);
        t->Color = colour;
    }
    if (engine::ui::Text* t = _nameText.Get()) {
        t->Content = info.Name;
        t->Color = colour;
    }
    if (engine::ui::Text* t = _scoreText.Get()) {
        t->Content = std::to_string(info.Score());
        t->Color = colour;
    }
}

void UIBattleRankingInfoView::Show() {
    if (engine::GameObject* go = _go.Get()) {
        go->SetActive(true);
    }
}

void UIBattleRankingInfoView::Hide() {
    if (engine::GameObject* go = _go.Get()) {
        go->SetActive(false);
    }
}

// For rows made by BuildRow, `_go` is the object this component sits on, so the view goes away
// with its row and must not be used afterwards.
void UIBattleRankingInfoView::Destroy() {
    engine::Destroy(_go.Get());
}

// The two backgrounds are switched in opposite directions, so with both present exactly one is
// active.
void UIBattleRankingInfoViewBgCtr::SetBg(bool isMaster) {
    if (engine::GameObject* go = _bg1.Get()) {
        go->SetActive(isMaster);
    }
    if (engine::GameObject* go = _bg2.Get()) {
        go->SetActive(!isMaster);
    }
}

// --- the view ---------------------------------------------------------------------------

UIBattleRankingView* UIBattleRankingView::Build(engine::GameObject& canvas) {
    engine::GameObject* root = engine::GameObject::Create("UIBattleRankingView", &canvas);
    ui::Place(*root, {1.0f, 0.0f}, {kRowSize.x + 16.0f, 0.0f}, {-16.0f, 16.0f});
    auto* view = root->AddComponent<UIBattleRankingView>();
    engine::GameObject* rows = engine::GameObject::Create("RankingRows", root);
    ui::Place(*rows, {0.5f, 0.0f}, {kRowSize.x + 16.0f, 0.0f});
    auto* backing = rows->AddComponent<engine::ui::Image>();
    backing->Color = theme::kPanel;
    backing->CornerRadius = theme::kPanelRadius;
    backing->Shadow.Enabled = true;
    auto* grid = rows->AddComponent<engine::ui::GridLayoutGroup>();
    grid->Constraint = engine::ui::GridConstraint::FixedColumnCount;
    grid->ConstraintCount = 1;
    grid->CellSize = kRowSize;
    grid->Spacing = {0.0f, 4.0f};
    grid->Padding = {8.0f, 8.0f, 8.0f, 8.0f};
    // The box takes its height from its content; the height given to Place above is 0.
    grid->FitContent = true;
    view->_rowsParent = rows;

    // The separator is a child of the rows box, so the grid lays it out as a cell of its own and
    // it can be moved between rows by sibling order. The thin line is a child of that cell, which
    // leaves the line its own size.
    engine::GameObject* separator = engine::GameObject::Create("RankingSeparator", rows);
    engine::ui::RectOf(*separator);
    engine::GameObject* line = engine::GameObject::Create("RankingSeparatorLine", separator);
    ui::Place(*line, {0.5f, 0.5f}, {kRowSize.x - 24.0f, 2.0f});
    line->AddComponent<engine::ui::Image>()->Color = theme::kSeparator;
    view->_separatorGo = separator;
    return view;
}

void UIBattleRankingView::Start() {
    if (BattleLogic* battle = BattleLogic::Instance()) {
        // The battle's component id is kept so Destroy can tell whether the ranking behind `_sys`
        // still exists.
        _sysOwner = battle->Id();
        Init(battle->BattleRankingSys());
    }
}

// Attaches to a ranking and starts with the separator and backing hidden until OnBeginRanking.
// When called directly instead of through Start, `_sysOwner` stays unset, and the caller must keep
// `sys` alive until Destroy.
void UIBattleRankingView::Init(BattleRankingSys& sys) {
    _sys = &sys;
    sys.BeginRankingEvent.Add(this, &UIBattleRankingView::OnBeginRanking);
    sys.EndRankingEvent.Add(this, &UIBattleRankingView::OnEndRanking);
    sys.RankingChangedEvent.Add(this, &UIBattleRankingView::OnRankingChanged);
    if (engine::GameObject* separator = _separatorGo.Get()) {
        separator->SetActive(false);
    }
    ShowBacking(false);
    // Forgets the entries without destroying their widgets, unlike ClearInfoDict.
    _infoDict.clear();
}

void UIBattleRankingView::ShowBacking(bool shown) {
    // An empty ranking (before the battle, after it) shows no empty box either.
    if (engine::GameObject* rows = _rowsParent.Get()) {
        if (auto* backing = rows->GetComponent<engine::ui::Image>()) {
            backing->SetEnabled(shown);
        }
    }
}

void UIBattleRankingView::Destroy() {
    // The ranking lives as long as its battle controller, which may go first at a scene load.
    if (_sys != nullptr && (!_sysOwner || engine::ResolveComponent(_sysOwner) != nullptr)) {
        // `_sys` is a raw pointer, so it is touched only while its owner still resolves or when no
        // owner was recorded.
        _sys->BeginRankingEvent.Remove(this, &UIBattleRankingView::OnBeginRanking);
        _sys->EndRankingEvent.Remove(this, &UIBattleRankingView::OnEndRanking);
        _sys->RankingChangedEvent.Remove(this, &UIBattleRankingView::OnRankingChanged);
    }
    // Cleared so that a second Destroy does not unsubscribe again.
    _sys = nullptr;
    ClearInfoDict();
}

void UIBattleRankingView::OnBeginRanking(const PlayerRankingList& infos) {
    if (engine::GameObject* separator = _separatorGo.Get()) {
        separator->SetActive(true);
    }
    ShowBacking(true);
    // The widgets have to exist before RefreshDisplay, which looks them up by row address and
    // skips rows that have none.
    CreateInfoDict(infos);
    RefreshDisplay(infos);
}

void UIBattleRankingView::CreateInfoDict(const PlayerRankingList& infos) {
    // Widgets of an earlier ranking go first, so beginning again does not leave doubles.
    ClearInfoDict();
    engine::GameObject* parent = _rowsParent.Get();
    if (parent == nullptr || _infoTemplate == nullptr) {
        return;
    }
    for (std::size_t i = 0; i < infos.size(); ++i) {
        engine::GameObject* copy = engine::Instantiate(*_infoTemplate, &parent->GetTransform());
        if (copy == nullptr) {
            continue;
        }
        auto* view = copy->GetComponent<UIBattleRankingInfoView>();
        view->SetContent(static_cast<int>(i), *infos[i]);
        // New rows start hidden; RefreshDisplay decides which of them appear.
        view->Hide();
        // The address is a stable key: the list holds unique_ptrs, so reordering it moves the
        // pointers and not the row objects.
        _infoDict[infos[i].get()] = view;
        if (auto* bg = copy->GetComponent<UIBattleRankingInfoViewBgCtr>()) {
            bg->SetBg(infos[i]->IsMaster);
        }
    }
}

// Uses the stored handles and never reads through the row pointers, so it works even if the
// ranking rows are already gone.
void UIBattleRankingView::ClearInfoDict() {
    for (auto& [info, view] : _infoDict) {
        if (UIBattleRankingInfoView* v = view.Get()) {
            v->Destroy();
        }
    }
    _infoDict.clear();
}

// Gives null both for an unknown row and for one whose widget has been destroyed.
UIBattleRankingInfoView* UIBattleRankingView::ViewOf(const PlayerRankingInfo* info) const {
    const auto it = _infoDict.find(info);
    return it != _infoDict.end() ? it->second.Get() : nullptr;
}

// Rebuilds the visible order by sending each shown item to the end of the siblings in turn. With 3
// leaders and the player at index 5, indices 0, 1 and 2 go to the end, then the separator, then
// index 5, so the box reads 1, 2, 3, line, 6. Hidden rows are not moved.
void UIBattleRankingView::RefreshDisplay(const PlayerRankingList& infos) {
    const int topX = _needShowTopX;
    for (std::size_t i = 0; i < infos.size(); ++i) {
        UIBattleRankingInfoView* view = ViewOf(infos[i].get());
        if (view == nullptr) {
            continue;
        }
        const int index = static_cast<int>(i);
        // Handled before the row at the same index, so a player in fourth place lands below the
        // line and not above it.
        if (index == topX) {
            if (engine::GameObject* separator = _separatorGo.Get()) {
                separator->GetTransform().SetAsLastSibling();
            }
        }
        // The player's row passes at any index; among the leaders it is shown once, in its normal
        // place.
        if (index < topX || infos[i]->IsMaster) {
            view->SetContent(index, *infos[i]);
            if (engine::GameObject* go = view->_go.Get()) {
                go->GetTransform().SetAsLastSibling();
            }
            view->Show();
        } else {
            view->Hide();
        }
    }
    // Raised after the whole pass, so listeners see the finished order.
    RefreshDisplayEvent.Raise();
}

void UIBattleRankingView::OnRankingChanged(const PlayerRankingList& infos) {
    RefreshDisplay(infos);
}

void UIBattleRankingView::OnEndRanking() {
    if (engine::GameObject* separator = _separatorGo.Get()) {
        separator->SetActive(false);
    }
    ShowBacking(false);
    // The keys are addresses of ranking rows, so they are dropped now rather than kept past the
    // ranking's end.
    ClearInfoDict();
}

}  // namespace game
