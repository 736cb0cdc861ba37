// Loading routine: roster, one name every 0.1 to 0.2 s of game time, then the battle scene.
#include "game/scenes/LoadingScene.h"

#include <algorithm>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/routine/CoroutineScheduler.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/progress/GameSys.h"
#include "game/scenes/SceneNames.h"
#include "game/ui/Strings.h"
#include "game/ui/UIAppear.h"
#include "game/ui/UiFactory.h"
#include "game/ui/UiTheme.h"

namespace game {

void LoadingScene::Init() {
    if (_started) {
        return;
    }
    _started = true;
    engine::StartCoroutine(*this, Loading());
}

engine::Coroutine LoadingScene::Loading() {
    GameSys* gameSys = GameSys::Instance();
    std::vector<std::string> roster;
    if (gameSys != nullptr) {
        roster.push_back(gameSys->MasterName());
        // This draw also fixes the names the battle hands to its robots.
        const auto& names = gameSys->CreateNamesForBattle(gameSys->GetCurRobotCnt());
        roster.insert(roster.end(), names.begin(), names.end());
    }
    _rosterSize = static_cast<int>(roster.size());
    const int n = _rosterSize;
    ArrangeNameLines(n);
    for (int i = 0; i < n; ++i) {
        const std::string& name = roster[static_cast<std::size_t>(i)];
        _shownText = Strings::Instance().Format("Loading.NameReady", name);
        _shownProgress = Strings::Instance().Format("Loading.Progress", i + 1, n);
        _progressFill = static_cast<float>(i + 1) / static_cast<float>(n);
        if (engine::ui::Text* text = _text.Get()) {
            text->Content = _shownText;
        }
        if (engine::ui::Text* progress = _progressText.Get()) {
            progress->Content = _shownProgress;
        }
        if (engine::ui::Image* bar = _progressImg.Get()) {
            bar->FillAmount = _progressFill;
        }
        AddNameLine(name, i == 0);
        // Scaled time: while the game time is held at 0 the roster does not advance.
        co_await engine::WaitForSeconds{engine::Engine::Get().Rng().Range(0.1f, 0.2f)};
    }
    engine::SceneManager::Load(kBattleScene);
}

void LoadingScene::ArrangeNameLines(int count) {
    engine::GameObject* parent = _namesParent.Get();
    auto* grid = parent != nullptr ? parent->GetComponent<engine::ui::GridLayoutGroup>() : nullptr;
    if (grid == nullptr) {
        return;
    }
    // The hardest levels field 30 rivals: more columns and shorter lines as the roster grows.
    const int columns = count <= 8 ? 2 : (count <= 18 ? 3 : 4);
    const int rows = std::max(1, (count + columns - 1) / columns);
    const glm::vec2 size = engine::ui::RectOf(*parent).SizeDelta;
    grid->Constraint = engine::ui::GridConstraint::FixedColumnCount;
    grid->ConstraintCount = columns;
    const float width =
        (size.x - grid->Spacing.x * static_cast<float>(columns - 1)) / static_cast<float>(columns);
    const float height = std::min(52.0f, (size.y - grid->Spacing.y * static_cast<float>(rows - 1)) /
                                             static_cast<float>(rows));
    grid->CellSize = {width, height};
}

void LoadingScene::AddNameLine(const std::string& name, bool isMaster) {
    engine::GameObject* parent = _namesParent.Get();
    if (parent == nullptr) {
        return;
    }
    engine::GameObject* line = engine::GameObject::Create("LoadingName", parent);
    engine::ui::RectOf(*line);
    // The player's line is marked by more than its colour: a brighter backing and a bar.
    ui::MakePanel(*line, "LoadingNameBg", isMaster ? theme::kRowMaster : theme::kRowOther, 10.0f,
                  false);
    if (isMaster) {
        engine::GameObject* mark = engine::GameObject::Create("LoadingNameMark", line);
        ui::Place(*mark, {0.0f, 0.5f}, {6.0f, 24.0f}, {10.0f, 0.0f});
        auto* bar = mark->AddComponent<engine::ui::Image>();
        bar->Color = theme::kMasterYellow;
        bar->CornerRadius = 3.0f;
    }
    ui::LabelStyle style;
    style.Size = theme::kTextBody;
    style.Color = isMaster ? theme::kMasterYellow : theme::kWhite;
    engine::ui::Text* label = ui::MakeLabel(*line, "LoadingNameText", name, style);
    engine::ui::RectOf(label->GetGameObject()).Stretch({24.0f, 0.0f}, {12.0f, 0.0f});
    label->AlignX = engine::render::TextAlign::Start;
    // Set up while inactive: the first frame already pops from the line's own start scale.
    line->SetActive(false);
    auto* appear = line->AddComponent<UIAppear>();
    appear->Kind = UIAppear::Style::Pop;
    appear->StartScale = 1.25f;
    line->SetActive(true);
}

}  // namespace game
