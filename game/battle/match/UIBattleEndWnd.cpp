// End window: final rows, title by place, the place reported to progress, the way back.
#include "game/battle/match/UIBattleEndWnd.h"

#include <utility>

#include "engine/core/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/battle/match/BattleLogic.h"
#include "game/battle/match/UIBattleRankingView.h"
#include "game/battle/view/InputService.h"
#include "game/progress/GameSys.h"
#include "game/ui/AudioService.h"
#include "game/ui/SoundNames.h"
#include "game/ui/Strings.h"
#include "game/ui/UIAppear.h"
#include "game/ui/UiFactory.h"
#include "game/ui/UiTheme.h"

namespace game {

// Runs the end of a battle on screen. Build creates the hidden window, Init subscribes to the
// battle's end and to the return button, and OnBattleEnd copies the final ranking into plain rows,
// picks a title and reports the player's place before calling Open. Open fills the texts and row
// widgets and shows the window; Close hides it and drops both. The copied rows, the title and the
// place are the state these steps share, so they must be set before Open.
RankingTitle::RankingTitle(std::string defaultContent,
                           const std::vector<RankingAndTitleContent>& contents)
    : DefaultContent(std::move(defaultContent)) {
    for (const auto& entry : contents) {
        auto& list = _contentsDict[entry.Ranking];
        list.insert(list.end(), entry.Contents.begin(), entry.Contents.end());
    }
}

// Looks the place up and draws one of its titles at random; three titles give a pick of 0, 1 or 2.
// A place without titles, including 0 when no player row was found, falls back to DefaultContent
// without using the random generator.
std::string RankingTitle::ShowTitle(int ranking) const {
    const auto it = _contentsDict.find(ranking);
    if (it == _contentsDict.end() || it->second.empty()) {
        return DefaultContent;
    }
    const int pick = engine::Engine::Get().Rng().Range(0, static_cast<int>(it->second.size()));
    return it->second[static_cast<std::size_t>(pick)];
}

// The component sits on the stretched root, while the visible parts hang under the child window.
// Only that child is switched on and off, so the root that carries the component keeps its own
// active state.
UIBattleEndWnd* UIBattleEndWnd::Build(engine::GameObject& canvas) {
    engine::GameObject* root = engine::GameObject::Create("UIBattleEndWnd", &canvas);
    engine::ui::RectOf(*root).Stretch();
    auto* wnd = root->AddComponent<UIBattleEndWnd>();
    wnd->_uiRankingInfoTemplate = &UIBattleRankingInfoView::Template();

    engine::GameObject* window = ui::MakeNode(*root, "BattleEndWindow");
    // The dimmer takes every pointer, so nothing under the window reacts any more.
    ui::MakePanel(*window, "BattleEndDimmer", theme::kDimmer, 0.0f, false);
    engine::GameObject* panel = engine::GameObject::Create("BattleEndPanel", window);
    ui::Place(*panel, {0.5f, 0.5f}, {720.0f, 640.0f});
    ui::MakePanel(*panel, "BattleEndPanelBg", theme::kPanel, theme::kPanelRadius, true);

    engine::GameObject* title = engine::GameObject::Create("BattleEndTitle", panel);
    ui::Place(*title, {0.5f, 0.0f}, {640.0f, 70.0f}, {0.0f, 20.0f});
    ui::LabelStyle titleStyle;
    titleStyle.Size = theme::kTextTitle;
    titleStyle.Color = theme::kMasterYellow;
    titleStyle.Outline = 3.0f;
    wnd->_titleText = ui::MakeLabel(*title, "BattleEndTitleText", "", titleStyle);
    title->AddComponent<UIAppear>()->Kind = UIAppear::Style::Pop;

    engine::GameObject* place = engine::GameObject::Create("BattleEndPlace", panel);
    ui::Place(*place, {0.5f, 0.0f}, {640.0f, 36.0f}, {0.0f, 92.0f});
    ui::LabelStyle placeStyle;
    placeStyle.Size = theme::kTextBody;
    placeStyle.Color = theme::kTextDim;
    wnd->_placeText = ui::MakeLabel(*place, "BattleEndPlaceText", "", placeStyle);

    engine::GameObject* rows = engine::GameObject::Create("BattleEndRows", panel);
    ui::Place(*rows, {0.5f, 0.0f}, {680.0f, 400.0f}, {0.0f, 136.0f});
    auto* grid = rows->AddComponent<engine::ui::GridLayoutGroup>();
    // These are starting values: ShowRows replaces the constraint, its count and the cell size
    // once the roster's length is known. Spacing, start axis and alignment stay as set here.
    grid->Constraint = engine::ui::GridConstraint::FixedColumnCount;
    grid->ConstraintCount = 1;
    grid->CellSize = {300.0f, 38.0f};
    grid->Spacing = {16.0f, 4.0f};
    // With a vertical start axis the places run down the first column before the second one
    // begins.
    grid->StartAxis = engine::ui::GridAxis::Vertical;
    grid->AlignX = engine::ui::LayoutAlign::Center;
    // A short roster sits between the title and the way back, not under the title.
    grid->AlignY = engine::ui::LayoutAlign::Center;
    wnd->_rowsParent = rows;

    engine::GameObject* buttonSlot = engine::GameObject::Create("ReturnBtnSlot", panel);
    ui::Place(*buttonSlot, {0.5f, 1.0f}, {280.0f, 72.0f}, {0.0f, -24.0f});
    engine::ui::Button* button =
        // The window's own handler plays the click, as the way back always has.
        ui::MakeButton(*buttonSlot, "ReturnBtn", Tr("End.Return"), theme::kButtonPrimary,
                       theme::kTextButton, false);
    engine::ui::RectOf(button->GetGameObject()).Stretch();
    wnd->_returnBtn = button;
    wnd->_wndGo = window;
    window->SetActive(false);
    return wnd;
}

// Subscribes and puts the window into its closed, empty state. The title table is built here from
// DefaultTitleContent and TitleContents, so both must be filled in before Start; later edits do
// not reach a table that is already built.
void UIBattleEndWnd::Init() {
    if (BattleLogic* battle = BattleLogic::Instance()) {
        battle->BattleEndEvent.Add(this, &UIBattleEndWnd::OnBattleEnd);
        // Remembers that the battle subscription was made, so Destroy tries to remove it only in
        // that case.
        _attached = true;
    }
    if (engine::ui::Button* button = _returnBtn.Get()) {
        button->OnClick.Add(this, &UIBattleEndWnd::OnClickReturnBtn);
    }
    ClearUIRankings();
    Close();
    _rankingTitle = std::make_unique<RankingTitle>(DefaultTitleContent, TitleContents);
}

// Collects the result before anything is shown. Rows are appended, not replaced, so the list has
// to be empty on entry; Init and Close both leave it that way.
void UIBattleEndWnd::OnBattleEnd(DigPlayer* /*master*/, const std::vector<DigPlayer*>& /*robots*/) {
    if (InputService* input = InputService::Instance()) {
        input->DoClose();  // the player can no longer steer
    }
    BattleLogic* battle = BattleLogic::Instance();
    // Place 0 means that no player row was found. It hides the place text, and it is also the
    // value reported to progress.
    _masterPlace = 0;
    if (battle != nullptr) {
        const auto& infos = battle->BattleRankingSys().PlayerRankingInfos();
        for (std::size_t i = 0; i < infos.size(); ++i) {
            const auto& row = *infos[i];
            // Name and score are copied, so the window no longer depends on the ranking's own row
            // objects. The position in the list plus one is the place: index 2 becomes place 3.
            _rows.push_back({static_cast<int>(i) + 1, row.Name, row.Score(), row.IsMaster});
            if (row.IsMaster) {
                _masterPlace = static_cast<int>(i) + 1;
            }
        }
    }
    // The title is settled before Open, because ShowRows reads it. Without a title table, when
    // Init has not run, the default is used directly.
    _title = _rankingTitle ? _rankingTitle->ShowTitle(_masterPlace) : DefaultTitleContent;
    if (GameSys* gameSys = GameSys::Instance()) {
        gameSys->BattleEnd(_masterPlace);
    }
    Open();
}

void UIBattleEndWnd::Open() {
    if (AudioService* audio = AudioService::Instance()) {
        audio->PlayUIAudio(sounds::kBattleEnd);
    }
    _open = true;
    // Texts and rows are filled while the window is still inactive, so it does not appear with old
    // or empty content.
    ShowRows();
    if (engine::GameObject* window = _wndGo.Get()) {
        window->SetActive(true);
    }
    // Keys and the gamepad start on the way back.
    if (engine::ui::Button* button = _returnBtn.Get()) {
        engine::ui::EventSystem::Current().SetSelectedObject(&button->GetGameObject(), true);
    }
}

void UIBattleEndWnd::Close() {
    _open = false;
    if (engine::GameObject* window = _wndGo.Get()) {
        window->SetActive(false);
    }
    // This also empties the row data, so Rows() returns nothing after closing, while the title and
    // the place keep their last values.
    ClearUIRankings();
}

// Drops the row widgets, last one first, together with the data they were made from, so the two
// lists cannot drift apart.
void UIBattleEndWnd::ClearUIRankings() {
    for (auto it = _uiRankings.rbegin(); it != _uiRankings.rend(); ++it) {
        engine::Destroy(it->Get());
    }
    _uiRankings.clear();
    _rows.clear();
}

// Writes the texts, fits the grid to the roster and makes one widget per row. The texts come
// first, so a window without a rows parent or template still gets its title and place.
void UIBattleEndWnd::ShowRows() {
    if (engine::ui::Text* title = _titleText.Get()) {
        title->Content = Tr(_title);
    }
    if (engine::ui::Text* place = _placeText.Get()) {
        place->Content = _masterPlace > 0
                             ? Strings::Instance().Format("End.Place", _masterPlace, _rows.size())
                             : std::string();
    }
    engine::GameObject* parent = _rowsParent.Get();
    // In a bare window there is nowhere to put widgets; the row data stays available through
    // Rows().
    if (parent == nullptr || _uiRankingInfoTemplate == nullptr) {
        return;
    }
    // Long rosters (the hardest levels field 30 rivals) take two or three columns of rows
    // that shrink to fit the panel.
    if (auto* grid = parent->GetComponent<engine::ui::GridLayoutGroup>()) {
        // At least 1, so that an empty roster does not lead to a division by zero below.
        const int count = std::max(1, static_cast<int>(_rows.size()));
        const int columns = count <= 9 ? 1 : (count <= 18 ? 2 : 3);
        // Rounds up so the last column takes the remainder: 31 rows in 3 columns give (31 + 2) / 3
        // = 11 per column.
        const int perColumn = (count + columns - 1) / columns;
        const float height = engine::ui::RectOf(*parent).SizeDelta.y;
        // The gaps are taken off first and the rest is shared out. With the height of 400 from
        // Build, 11 rows get (400 - 40) / 11, about 32.7 each, while 5 rows would get 76.8 and are
        // capped at 44. The 4.0 has to match the vertical spacing set in Build.
        const float cell = std::min(44.0f, (height - 4.0f * static_cast<float>(perColumn - 1)) /
                                               static_cast<float>(perColumn));
        grid->Constraint = engine::ui::GridConstraint::FixedRowCount;
        grid->ConstraintCount = perColumn;
        // Widths are chosen to fit the 680 wide rows area with gaps of 16: three columns take 3 *
        // 216 + 2 * 16 = 680, and two take 616.
        grid->CellSize = {columns == 3 ? 216.0f : (columns == 2 ? 300.0f : 400.0f), cell};
    }
    for (const EndWindowRow& row : _rows) {
        engine::GameObject* copy =
            engine::Instantiate(*_uiRankingInfoTemplate, &parent->GetTransform());
        if (copy == nullptr) {
            continue;
        }
        // A temporary ranking row lets the live ranking's widget be reused here. SetContent reads
        // just the name, score and player flag, so the id of 0 has no effect.
        PlayerRankingInfo info(0, row.Name, row.Score, row.IsMaster);
        if (auto* view = copy->GetComponent<UIBattleRankingInfoView>()) {
            // SetContent expects a zero-based index and adds 1 itself, hence the step back from
            // the 1-based place.
            view->SetContent(row.Place - 1, info);
        }
        if (auto* bg = copy->GetComponent<UIBattleRankingInfoViewBgCtr>()) {
            bg->SetBg(row.IsMaster);
        }
        copy->SetActive(true);
        _uiRankings.push_back(copy);
    }
}

void UIBattleEndWnd::OnClickReturnBtn() {
    if (AudioService* audio = AudioService::Instance()) {
        audio->PlayUIAudio(sounds::kButtonClick);
    }
    // Leave is optional; calling an empty std::function would throw, so without a target the
    // button just clicks.
    if (Leave) {
        Leave();
    }
}

// Undoes Init. The button and the battle are looked up again, since either may be gone by now, and
// the flag and the reset pointer make a second call skip those parts.
void UIBattleEndWnd::Destroy() {
    if (engine::ui::Button* button = _returnBtn.Get()) {
        button->OnClick.Remove(this, &UIBattleEndWnd::OnClickReturnBtn);
    }
    if (_attached) {
        if (BattleLogic* battle = BattleLogic::Instance()) {
            battle->BattleEndEvent.Remove(this, &UIBattleEndWnd::OnBattleEnd);
        }
        _attached = false;
    }
    if (_rankingTitle) {
        _rankingTitle->Destroy();
        _rankingTitle.reset();
    }
}

}  // namespace game
