// Selection windows' shared frame and card row.
#include "game/scenes/SelectionWindow.h"

#include <algorithm>

#include "engine/scene/GameObject.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/progress/GameSys.h"
#include "game/scenes/StartBattleScene.h"
#include "game/ui/Strings.h"
#include "game/ui/UIScrollRectAdjustor.h"
#include "game/ui/UIUVMoveImage.h"
#include "game/ui/UiFactory.h"
#include "game/ui/UiTheme.h"

namespace game {

namespace {

// Gives selection windows a common frame and a sideways scrolling row of cards, and starts a
// battle on a trial item after an ad. A window builds the frame first, then puts the card row into
// the panel it got back, and can then bring a chosen card to the middle. That centring reads cell
// size, spacing and padding from the row's grid, so it follows the layout set here.
constexpr float kSpacing = 20.0f;
// Used on all four sides of the row, which is why the view is two paddings taller than a card.
constexpr float kPadding = 12.0f;

}  // namespace

// The comparisons are strict, so rectangles that only share an edge do not overlap: one spanning 0
// to 10 and one starting at 10 give false.
bool Overlaps(const engine::render::RectPx& a, const engine::render::RectPx& b) {
    return a.X < b.X + b.W && b.X < a.X + a.W && a.Y < b.Y + b.H && b.Y < a.Y + a.H;
}

// Returns the panel for the caller's content and hands the close button back through
// `closeButton`. No click handler is attached here; the caller has to add one.
engine::GameObject* BuildSelectionWindow(engine::GameObject& root, const std::string& name,
                                         const std::string& title,
                                         engine::ui::Button*& closeButton) {
    engine::GameObject* panel = ui::MakeModal(root, name, {1200.0f, 640.0f});
    engine::GameObject* backdrop = engine::GameObject::Create(name + "Backdrop", panel);
    engine::ui::RectOf(*backdrop).Stretch(glm::vec2(6.0f), glm::vec2(6.0f));
    auto* pattern = backdrop->AddComponent<engine::ui::Image>();
    pattern->Color = {1.0f, 1.0f, 1.0f, 0.05f};
    pattern->CornerRadius = theme::kPanelRadius;
    // The pattern covers nearly the whole panel and must not take pointer hits.
    pattern->RaycastTarget = false;
    backdrop->AddComponent<UIUVMoveImage>();

    engine::GameObject* titleGo = engine::GameObject::Create(name + "Title", panel);
    ui::Place(*titleGo, {0.5f, 0.0f}, {700.0f, 64.0f}, {0.0f, 16.0f});
    ui::LabelStyle titleStyle;
    titleStyle.Size = theme::kTextTitle;
    titleStyle.Color = theme::kMasterYellow;
    titleStyle.Outline = 3.0f;
    ui::MakeLabel(*titleGo, name + "TitleText", title, titleStyle);

    engine::GameObject* closeSlot = engine::GameObject::Create(name + "CloseSlot", panel);
    ui::Place(*closeSlot, {1.0f, 0.0f}, {150.0f, 56.0f}, {-20.0f, 20.0f});
    // Drops the last three characters of the window's name, so "SkinWin" would give
    // "SkinCloseBtn". Names are expected to end in a three-letter suffix.
    closeButton = ui::MakeButton(*closeSlot, name.substr(0, name.size() - 3) + "CloseBtn",
                                 Tr("Common.Close"), theme::kButtonQuiet, theme::kTextBody);
    engine::ui::RectOf(closeButton->GetGameObject()).Stretch();
    return panel;
}

engine::ui::ScrollView BuildCardRow(engine::GameObject& panel, const std::string& name,
                                    glm::vec2 cell) {
    engine::ui::ScrollView view = engine::ui::CreateScrollView(
        &panel, name, {1140.0f, cell.y + 2.0f * kPadding}, true, false);
    engine::ui::RectOf(view.Scroll->GetGameObject())
        .Place({0.5f, 0.0f}, {1140.0f, cell.y + 2.0f * kPadding}, {0.0f, 96.0f});
    view.Scroll->Movement = engine::ui::MovementType::Elastic;
    auto* grid = view.Content->GetGameObject().AddComponent<engine::ui::GridLayoutGroup>();
    grid->CellSize = cell;
    grid->Spacing = {kSpacing, 0.0f};
    grid->Padding = {kPadding, kPadding, kPadding, kPadding};
    // One fixed row filled along the vertical axis: each column holds a single card and the next
    // card opens a column to the right.
    grid->Constraint = engine::ui::GridConstraint::FixedRowCount;
    grid->ConstraintCount = 1;
    grid->StartAxis = engine::ui::GridAxis::Vertical;
    // The content grows with its cards, which gives the scroll view its real width to move over.
    grid->FitContent = true;
    view.Scroll->GetGameObject().AddComponent<UIScrollRectAdjustor>();
    return view;
}

// `index` counts from 0. Does nothing when the content, its grid or the bounds are not there.
void CentreCard(engine::ui::ScrollRect& scroll, int index) {
    engine::ui::RectTransform* content = scroll.Content.Get();
    if (content == nullptr) {
        return;
    }
    const auto* grid = content->GetGameObject().GetComponent<engine::ui::GridLayoutGroup>();
    const auto bounds = scroll.CurrentBounds();
    if (grid == nullptr || !bounds) {
        return;
    }
    const float view = bounds->ViewMax.x - bounds->ViewMin.x;
    const float width = bounds->ContentMax.x - bounds->ContentMin.x;
    const float c = grid->CellSize.x;
    const float s = grid->Spacing.x;
    const float l = grid->Padding.x;
    // With a view of 1140, cells of 240 and index 3: 570 - 120 - 12 - 260 * 3 = -342. Index 0
    // gives 438, which the clamp below turns into 0. When all cards fit, both limits are 0 and the
    // row stays at its start.
    float x = view * 0.5f - c * 0.5f - l - (c + s) * static_cast<float>(index);
    // Centred as far as the list allows, so the view does not spring back when it opens.
    x = std::clamp(x, std::min(0.0f, view - width), 0.0f);
    // Stops any leftover motion first, so it cannot carry the row away from the new position.
    scroll.StopMovement();
    scroll.SetContentPosition({x, scroll.ContentPosition().y});
}

// `trialIsSet` must hold a function: it is called without a check, and only from the ad's
// callback.
void WatchTrialThenStartBattle(AdReward reward, engine::Handle<StartBattleScene> scene,
                               std::function<bool()> trialIsSet) {
    GameSys* game = GameSys::Instance();
    if (game == nullptr) {
        return;
    }
    game->WatchAd(
        reward,
        [scene, trialIsSet = std::move(trialIsSet)] {
            // Progress is looked up again because it may be gone by the time the callback runs;
            // `trialIsSet` is not called then.
            if (GameSys::Instance() == nullptr || !trialIsSet()) {
                return;  // the trial could not be set: no battle to go to
            }
            // The scene may have been left in the meantime, in which case the trial stays set but
            // no battle starts.
            if (StartBattleScene* s = scene.Get()) {
                s->StartBattle();
            }
        },
        nullptr);
}

}  // namespace game
