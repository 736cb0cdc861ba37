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
#include "engine/ui/Joystick.h"
#include "engine/ui/RectTransform.h"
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
#include "game/ui/UiTheme.h"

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

// The whole window under the screens steers: touches and clicks that land on no control go
// down on the steering area, which tells the steering hint and grabs the on-screen joystick.
// Its ring rests at the bottom-left and jumps to where the press lands.
struct SteeringArea {
    MyPointerInput* Pointer = nullptr;
    engine::ui::Joystick* Stick = nullptr;
    engine::GameObject* Ring = nullptr;
};

SteeringArea BuildSteeringArea(engine::GameObject& canvas) {
    SteeringArea out;
    engine::GameObject* area = ui::MakeNode(canvas, "SteeringArea");
    // Invisible but hit: the area takes the pointers that no control above it takes.
    area->AddComponent<engine::ui::Image>()->Color = glm::vec4(0.0f);
    out.Pointer = area->AddComponent<MyPointerInput>();

    constexpr float kRadius = 96.0f;
    engine::GameObject* ring = engine::GameObject::Create("JoystickRing", area);
    engine::ui::RectTransform& ringRect = engine::ui::RectOf(*ring);
    ringRect.SetAnchors({0.0f, 1.0f}, {0.0f, 1.0f});
    ringRect.Pivot = {0.5f, 0.5f};
    ringRect.SizeDelta = glm::vec2(kRadius * 2.0f);
    ringRect.SetAnchoredPosition({kRadius + 56.0f, -(kRadius + 48.0f)});
    auto* ringImage = ring->AddComponent<engine::ui::Image>();
    ringImage->Color = theme::kJoystickRing;
    ringImage->CornerRadius = kRadius;
    ringImage->RaycastTarget = false;
    engine::GameObject* knob = engine::GameObject::Create("JoystickKnob", ring);
    ui::Place(*knob, {0.5f, 0.5f}, glm::vec2(kRadius * 0.9f));
    engine::ui::RectOf(*knob).Pivot = {0.5f, 0.5f};
    auto* knobImage = knob->AddComponent<engine::ui::Image>();
    knobImage->Color = theme::kJoystickKnob;
    knobImage->CornerRadius = kRadius * 0.45f;
    knobImage->Shadow.Enabled = true;
    knobImage->RaycastTarget = false;

    auto* stick = area->AddComponent<engine::ui::Joystick>();
    stick->Background = &ringRect;
    stick->Knob = &engine::ui::RectOf(*knob);
    stick->Mode = engine::ui::JoystickMode::Floating;
    // The player's steering has one dead zone, applied after every device is summed.
    stick->DeadZone = 0.0f;
    out.Stick = stick;
    out.Ring = ring;
    return out;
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
    engine::GameObject::Create("EffectService")->AddComponent<EffectService>();
    auto* camera = engine::GameObject::Create("CameraRoot")->AddComponent<CameraRoot>();
    camera->Settings = ReadCamera(values);
    camera->Master = master;

    // The screens: digger HUDs under everything, then the steering area with the clock, the
    // ranking and the steering hint, and the end window on top.
    HudService::Build();
    engine::GameObject* screens = ui::MakeCanvas("BattleCanvas", 10);
    const SteeringArea area = BuildSteeringArea(*screens);
    UIBattleTime::Build(*screens);
    UIBattleRankingView::Build(*screens);
    GuideAdjustMoveDir::Build(*screens, logic->BattleBeginEvent, logic->Id(), area.Pointer);
    // The player's steering: what the run hands in, else this process's keyboard, gamepad and
    // the on-screen joystick.
    const engine::Handle<engine::ui::Joystick> stick(area.Stick);
    const engine::Handle<engine::GameObject> ring(area.Ring);
    input->Joystick = options.Steering ? options.Steering : PlayerSteeringSource([stick] {
        const engine::ui::Joystick* j = stick.Get();
        return j != nullptr && j->IsActiveAndEnabled()
                   ? JoystickAxes{j->Horizontal(), j->Vertical()}
                   : JoystickAxes{};
    });
    input->JoystickShown = [stick, ring](bool shown) {
        if (engine::ui::Joystick* j = stick.Get()) {
            j->SetEnabled(shown);  // a hidden stick lets go and reads at rest
        }
        if (engine::GameObject* r = ring.Get()) {
            r->SetActive(shown);
        }
    };

    auto* endWnd = UIBattleEndWnd::Build(*ui::MakeCanvas("BattleEndCanvas", 20));
    ReadEndWindow(values, *endWnd);
    endWnd->Leave = setup.Leave;

    if (options.OnBuilt) {
        options.OnBuilt(*logic, *input);
    }
}

}  // namespace game
