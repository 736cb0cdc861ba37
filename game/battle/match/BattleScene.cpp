// Builder of the battle scene from its authored values.
#include "game/battle/match/BattleScene.h"

#include <nlohmann/json.hpp>

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Template.h"
#include "engine/ui/Image.h"
#include "game/battle/match/BattleLogic.h"
#include "game/battle/match/UIBattleEndWnd.h"
#include "game/battle/match/UIBattleRankingView.h"
#include "game/battle/match/UIBattleTime.h"
#include "game/battle/view/CameraRoot.h"
#include "game/battle/view/EffectService.h"
#include "game/battle/view/GuideAdjustMoveDir.h"
#include "game/battle/view/HudService.h"
#include "game/battle/view/InputService.h"
#include "game/battle/view/MyPointerInput.h"
#include "game/battle/view/PlayerSteering.h"
#include "game/battle/world/DigPlayer.h"
#include "game/config/CfgMgr.h"
#include "game/ui/AudioServicePosCtr.h"
#include "game/ui/UiFactory.h"

namespace game {

namespace {

template <class T>
T Value(const nlohmann::json& values, const char* key, T fallback) {
    const auto it = values.find(key);
    if (it == values.end()) {
        return fallback;
    }
    try {
        return it->get<T>();
    } catch (const nlohmann::json::exception&) {
        engine::Log().error("Scenes/Battle_Dev: '{}' has the wrong type; using the default", key);
        return fallback;
    }
}

glm::vec3 Vec3(const nlohmann::json& values, const char* key, glm::vec3 fallback) {
    const auto v = Value<std::vector<float>>(values, key, {});
    if (v.size() != 3) {
        return fallback;
    }
    return {v[0], v[1], v[2]};
}

CameraSettings ReadCamera(const nlohmann::json& values) {
    CameraSettings s;
    const auto it = values.find("Camera");
    if (it == values.end() || !it->is_object()) {
        return s;
    }
    s.MinOffset = Vec3(*it, "MinOffset", s.MinOffset);
    s.MaxOffset = Vec3(*it, "MaxOffset", s.MaxOffset);
    s.AniLerpTime = Value(*it, "AniLerpTime", s.AniLerpTime);
    s.FieldOfViewDeg = Value(*it, "FieldOfView", s.FieldOfViewDeg);
    s.Aspect = Value(*it, "Aspect", s.Aspect);
    return s;
}

void ReadEndWindow(const nlohmann::json& values, UIBattleEndWnd& wnd) {
    const auto it = values.find("EndWindow");
    if (it == values.end() || !it->is_object()) {
        return;
    }
    wnd.DefaultTitleContent = Value<std::string>(*it, "DefaultTitle", "");
    const auto titles = it->find("Titles");
    if (titles == it->end() || !titles->is_array()) {
        return;
    }
    for (const auto& entry : *titles) {
        if (!entry.is_object()) {
            continue;
        }
        wnd.TitleContents.push_back(
            {Value(entry, "Ranking", 0), Value<std::vector<std::string>>(entry, "Contents", {})});
    }
}

// The whole window under the screens: touches and clicks that land on no control steer.
MyPointerInput* BuildSteeringArea(engine::GameObject& canvas) {
    engine::GameObject* area = ui::MakeNode(canvas, "SteeringArea");
    // Invisible but hit: the area takes the pointers that no control above it takes.
    area->AddComponent<engine::ui::Image>()->Color = glm::vec4(0.0f);
    return area->AddComponent<MyPointerInput>();
}

}  // namespace

void BuildBattleScene(const BattleSceneSetup& setup) {
    const nlohmann::json& values = setup.Values;
    const BattleSceneOptions& options = setup.Options;
    // Everything the battle draws comes from its own stream, started before anything is built.
    engine::Random& rng = engine::Engine::Get().Rng();
    const std::uint64_t seed = options.Seed ? *options.Seed : rng.NextU64();
    rng.Seed(seed);

    engine::GameObject::Create("CfgMgr")->AddComponent<CfgMgr>();

    const std::string masterTemplate = Value<std::string>(values, "MasterTemplate", "Digger");
    DigPlayer* master = nullptr;
    if (const engine::Template* tpl = engine::Engine::Get().Templates().Find(masterTemplate)) {
        if (engine::GameObject* go = engine::Instantiate(*tpl)) {
            go->SetName("Master");
            master = go->GetComponentInChildren<DigPlayer>();
        }
    }
    if (master == nullptr) {
        engine::Log().error("Scenes/Battle_Dev: master template '{}' makes no digger",
                            masterTemplate);
    } else {
        master->PId = Value(values, "MasterPId", 1000);
        master->IsRobot = false;
        master->AICtr.reset();  // the player steers unless the run asks for the autopilot
        // The player hears the battle from the own digger.
        master->GetGameObject().AddComponent<AudioServicePosCtr>();
    }

    auto* logic = engine::GameObject::Create("BattleLogic")->AddComponent<BattleLogic>();
    logic->Seed = seed;
    logic->Master = master;
    logic->RobotTemplate = Value<std::string>(values, "RobotTemplate", "Robot");
    logic->BattleDurationSeconds =
        options.BattleSeconds ? *options.BattleSeconds
                              : Value(values, "BattleDuration", BattleLogic::kDefaultBattleSeconds);
    logic->MasterAutopilotProfile =
        options.MasterAutopilot ? Value(values, "MasterAutopilotProfile", 5) : 0;

    auto* input = engine::GameObject::Create("InputService")->AddComponent<InputService>();
    input->Joystick = options.Steering ? options.Steering : PlayerSteeringSource();
    engine::GameObject::Create("EffectService")->AddComponent<EffectService>();
    auto* camera = engine::GameObject::Create("CameraRoot")->AddComponent<CameraRoot>();
    camera->Settings = ReadCamera(values);
    camera->Master = master;

    // The screens: digger HUDs under everything, then the steering area with the clock, the
    // ranking and the steering hint, and the end window on top.
    HudService::Build();
    engine::GameObject* screens = ui::MakeCanvas("BattleCanvas", 10);
    MyPointerInput* area = BuildSteeringArea(*screens);
    UIBattleTime::Build(*screens);
    UIBattleRankingView::Build(*screens);
    GuideAdjustMoveDir::Build(*screens, logic->BattleBeginEvent, logic->Id(), area);

    auto* endWnd = UIBattleEndWnd::Build(*ui::MakeCanvas("BattleEndCanvas", 20));
    ReadEndWindow(values, *endWnd);
    endWnd->Leave = setup.Leave;

    if (options.OnBuilt) {
        options.OnBuilt(*logic, *input);
    }
}

}  // namespace game
