// Digger templates: a body standing on its feet (a ball or an upright capsule, as authored) that
// physics may not tip over, the digger component with its dig anchor, and for robots the brain.
#include "game/battle/match/DiggerTemplates.h"

#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody.h"
#include "engine/resources/Resources.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Template.h"
#include "game/battle/world/DigPlayer.h"
#include "game/battle/world/MapDigPath.h"

namespace game {

namespace {

template <class T>
T Value(const nlohmann::json& values, const char* key, T fallback) {
    const auto it = values.find(key);
    if (it == values.end() || !it->is_number()) {
        return fallback;
    }
    return it->get<T>();
}

// "Sphere" (the default) or "Capsule"; anything else is logged and read as a sphere.
std::string ShapeName(const nlohmann::json& values) {
    const auto it = values.find("Shape");
    if (it == values.end()) {
        return "Sphere";
    }
    if (it->is_string() && (*it == "Sphere" || *it == "Capsule")) {
        return it->get<std::string>();
    }
    engine::Log().error(
        "Templates/Digger: Shape {} is neither \"Sphere\" nor \"Capsule\"; using a "
        "sphere",
        it->dump());
    return "Sphere";
}

engine::GameObject* BuildDigger(const engine::Template& tpl, bool robot) {
    const nlohmann::json& v = tpl.Values;
    auto* go = engine::GameObject::Create(robot ? "Robot" : "Digger");
    auto* body = go->AddComponent<engine::Rigidbody>();
    body->SetMass(Value(v, "Mass", 1.0f));
    // Diggers turn about the vertical only; contacts must not tip them over.
    body->SetConstraints(engine::FreezeRotationX | engine::FreezeRotationZ);
    const float radius = Value(v, "Radius", 0.3f);
    const float height = Value(v, "Height", 0.9f);
    engine::Collider* shape = nullptr;
    // The ground only ever meets the bottom cap and walls only the radius, so a ball standing
    // on its feet behaves as the upright capsule does and costs far less per contact.
    if (ShapeName(v) == "Capsule") {
        auto* capsule = go->AddComponent<engine::CapsuleCollider>();
        capsule->SetRadius(radius);
        capsule->SetHeight(height);
        capsule->SetCenter({0.0f, height * 0.5f, 0.0f});
        shape = capsule;
    } else {
        auto* ball = go->AddComponent<engine::SphereCollider>();
        ball->SetRadius(radius);
        ball->SetCenter({0.0f, radius, 0.0f});
        shape = ball;
    }
    // The carve centre trails the body, so a digger cuts its trail behind it instead of the
    // ground it stands on.
    auto* digPoint = engine::GameObject::Create("DigPoint", go);
    digPoint->GetTransform().SetLocalPosition({0.0f, 0.0f, -Value(v, "DigPointBehind", 0.9f)});
    auto* head = engine::GameObject::Create("Head", go);
    // Dust and clods fly from the tool at the front.
    auto* digFx = engine::GameObject::Create("DigFX", go);
    digFx->GetTransform().SetLocalPosition({0.0f, 0.15f, Value(v, "DigFXAhead", 0.45f)});
    // The skin model's place: the skin put on at battle start replaces it.
    auto* skin = engine::GameObject::Create("Skin", go);
    head->GetTransform().SetLocalPosition({0.0f, height + 0.3f, 0.0f});

    auto* digger = go->AddComponent<DigPlayer>();
    digger->PhysicsBodyCom = body;
    digger->PhyCC = shape;
    digger->DigPointTf = digPoint;
    digger->HeadTrans = head;
    digger->SkinModel = skin;
    digger->DigFXPointTf = digFx;
    digger->DigDepthLv = Value(v, "DigDepthLv", 1);
    digger->DigSegmentCnt = Value(v, "DigSegmentCnt", 12);
    digger->DigMinDistance = Value(v, "DigMinDistance", 0.2f);
    digger->Path = std::make_unique<MapDigPath>();
    digger->IsRobot = robot;
    if (robot) {
        digger->AICtr = std::make_unique<AIBrain>();
    }
    return go;
}

nlohmann::json LoadValues() {
    const auto text = engine::Resources::LoadText("Templates/Digger");
    if (!text) {
        engine::Log().error("Templates/Digger is missing; diggers use built-in values");
        return nlohmann::json::object();
    }
    auto values = nlohmann::json::parse(*text, nullptr, false);
    if (!values.is_object()) {
        engine::Log().error("Templates/Digger is not a JSON object; diggers use built-in values");
        return nlohmann::json::object();
    }
    return values;
}

}  // namespace

void RegisterDiggerTemplates() {
    engine::TemplateRegistry& registry = engine::Engine::Get().Templates();
    const nlohmann::json values = LoadValues();
    for (const bool robot : {false, true}) {
        const std::string name = robot ? "Robot" : "Digger";
        if (registry.Find(name) != nullptr) {
            continue;
        }
        auto tpl = std::make_shared<engine::Template>();
        tpl->Name = name;
        tpl->Values = values;
        tpl->Build = [robot](const engine::Template& t) { return BuildDigger(t, robot); };
        registry.Register(tpl);
    }
}

}  // namespace game
