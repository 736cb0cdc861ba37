// Scene builders of the flow boot -> StartBattle -> Loading -> Battle_Dev -> StartBattle ...
#include "game/scenes/SceneFlow.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/resources/Resources.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "game/battle/match/BattleScene.h"
#include "game/battle/match/DiggerTemplates.h"
#include "game/battle/match/MapTemplates.h"
#include "game/battle/view/ModelLibrary.h"
#include "game/battle/view/StageView.h"
#include "game/config/CfgLoader.h"
#include "game/config/SkinCfg.h"
#include "game/scenes/BootScene.h"
#include "game/scenes/LoadingScene.h"
#include "game/scenes/SceneNames.h"
#include "game/scenes/StartBattleScene.h"
#include "game/ui/AudioService.h"
#include "game/ui/Strings.h"
#include "game/ui/UiFactory.h"
#include "game/ui/UiTheme.h"

namespace game {

nlohmann::json LoadSceneValues(const std::string& sceneName) {
    const std::string path = "Scenes/" + sceneName;
    const auto text = engine::Resources::LoadText(path);
    if (!text) {
        engine::Log().error("scene values {} are missing; using defaults", path);
        return nlohmann::json::object();
    }
    auto values = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false);
    if (!values.is_object()) {
        engine::Log().error("scene values {} are not a JSON object; using defaults", path);
        return nlohmann::json::object();
    }
    return values;
}

void BuildBootScene() {
    const auto values = LoadSceneValues(kBootScene);
    // Every scene after this one plays its sounds through the service.
    AudioService::Create();
    auto* go = engine::GameObject::Create("BootScene");
    auto* boot = go->AddComponent<BootScene>();
    const auto delay = values.find("DelayStartTime");
    if (delay != values.end() && delay->is_number() && delay->get<float>() >= 0.0f) {
        boot->DelayStartTime = delay->get<float>();
    }
}

void BuildStartBattleScene() {
    auto* root = engine::GameObject::Create("StartBattleScene");
    auto* stage = engine::GameObject::Create("Stage", root);
    auto* scene = root->AddComponent<StartBattleScene>();
    // The stage's first digger; the first skin applied replaces it in place.
    scene->PlayerGOHandle = engine::GameObject::Create("Player", stage);

    engine::GameObject* canvas = ui::MakeCanvas("StartCanvas", 10);
    engine::GameObject* title = engine::GameObject::Create("GameTitle", canvas);
    ui::Place(*title, {0.5f, 0.0f}, {900.0f, 120.0f}, {0.0f, 40.0f});
    ui::LabelStyle titleStyle;
    titleStyle.Size = 84.0f;
    titleStyle.Color = theme::kMasterYellow;
    titleStyle.Outline = 5.0f;
    ui::MakeLabel(*title, "GameTitleText", Tr("Start.Title"), titleStyle);
    engine::GameObject* tagline = engine::GameObject::Create("GameTagline", canvas);
    ui::Place(*tagline, {0.5f, 0.0f}, {900.0f, 44.0f}, {0.0f, 156.0f});
    ui::LabelStyle taglineStyle;
    taglineStyle.Size = theme::kTextBody;
    ui::MakeLabel(*tagline, "GameTaglineText", Tr("Start.Tagline"), taglineStyle);
    engine::GameObject* slot = engine::GameObject::Create("StartBattleBtnSlot", canvas);
    ui::Place(*slot, {0.5f, 1.0f}, {360.0f, 96.0f}, {0.0f, -48.0f});
    engine::ui::Button* start =
        ui::MakeButton(*slot, "StartBattleBtn", Tr("Start.Battle"), theme::kButtonPrimary, 40.0f);
    engine::ui::RectOf(start->GetGameObject()).Stretch();
    const engine::Handle<StartBattleScene> handle(scene);
    start->OnClick.Add(scene, [handle]() {
        if (StartBattleScene* s = handle.Get()) {
            s->OnClickStartBattleBtn();
        }
    });
    // Keys and the gamepad start on the start button.
    engine::ui::EventSystem::Current().SetSelectedObject(&start->GetGameObject(), false);

    BuildStageView(*stage);
}

void BuildLoadingScene() {
    auto* go = engine::GameObject::Create("LoadingScene");
    go->AddComponent<LoadingScene>();
}

namespace {

// Skin models are instantiated by name (the skin collection puts them on diggers and the stage).
void RegisterSkinModels() {
    SkinCfg cfg;
    if (!LoadCfg(cfg)) {
        return;  // logged; the start-up check refuses such content
    }
    for (const SkinEntry& entry : cfg.Entries) {
        RegisterModelTemplate(entry.GO);
    }
}

// The battle on its authored values, its way back leading to the start scene.
void BuildBattleSceneOfFlow(const BattleSceneOptions& battle) {
    BattleSceneSetup setup;
    setup.Values = LoadSceneValues(kBattleScene);
    setup.Options = battle;
    setup.Leave = [] { engine::SceneManager::Load(kStartBattleScene); };
    BuildBattleScene(setup);
}

}  // namespace

void RegisterSceneFlow(const BattleSceneOptions& battle) {
    engine::SceneManager::Register(kBootScene, BuildBootScene);
    engine::SceneManager::Register(kStartBattleScene, BuildStartBattleScene);
    engine::SceneManager::Register(kLoadingScene, BuildLoadingScene);
    engine::SceneManager::Register(kBattleScene, [battle] { BuildBattleSceneOfFlow(battle); });
    RegisterDiggerTemplates();
    RegisterMapTemplates();
    RegisterSkinModels();
}

void StartSceneFlow() {
    engine::SceneManager::Load(kBootScene);
}

}  // namespace game
