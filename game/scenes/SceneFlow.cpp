// Scene builders of the flow boot -> StartBattle -> Loading -> Battle_Dev -> StartBattle ...
#include "game/scenes/SceneFlow.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/resources/Resources.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "game/battle/match/BattleLogic.h"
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
#include "game/scenes/SceneScreens.h"
#include "game/scenes/StartBattleScene.h"
#include "game/ui/AudioService.h"
#include "game/ui/PauseMenu.h"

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
    BuildBootSplash(*boot);
}

void BuildStartBattleScene() {
    const auto values = LoadSceneValues(kStartBattleScene);
    auto* root = engine::GameObject::Create("StartBattleScene");
    auto* stage = engine::GameObject::Create("Stage", root);
    auto* scene = root->AddComponent<StartBattleScene>();
    // The stage's first digger; the first skin applied replaces it in place.
    scene->PlayerGOHandle = engine::GameObject::Create("Player", stage);
    BuildStartScreen(*scene, values);
    BuildStageView(*stage);
}

void BuildLoadingScene() {
    auto* go = engine::GameObject::Create("LoadingScene");
    BuildLoadingScreen(*go->AddComponent<LoadingScene>());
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
    PauseMenu* menu = PauseMenu::Build({.InBattle = true, .BackToStart = setup.Leave});
    // Once the end window is up there is nothing left to pause.
    if (BattleLogic* battle = BattleLogic::Instance()) {
        const engine::Handle<PauseMenu> handle(menu);
        battle->BattleEndEvent.Add(menu, [handle](DigPlayer*, const std::vector<DigPlayer*>&) {
            if (PauseMenu* m = handle.Get()) {
                m->SetAvailable(false);
            }
        });
    }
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
