// Scene builders of the flow boot -> StartBattle -> Loading -> Battle_Dev -> StartBattle ...
#include "game/scenes/SceneFlow.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/resources/Resources.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "game/battle/match/BattleScene.h"
#include "game/battle/match/DiggerTemplates.h"
#include "game/battle/match/MapTemplates.h"
#include "game/scenes/BootScene.h"
#include "game/scenes/LoadingScene.h"
#include "game/scenes/SceneNames.h"
#include "game/scenes/StartBattleScene.h"
#include "game/ui/AudioService.h"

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
}

void BuildLoadingScene() {
    auto* go = engine::GameObject::Create("LoadingScene");
    go->AddComponent<LoadingScene>();
}

namespace {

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
}

void StartSceneFlow() {
    engine::SceneManager::Load(kBootScene);
}

}  // namespace game
