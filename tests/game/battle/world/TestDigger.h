// A digger body for world tests: an upright capsule on a rotation-locked rigid body, with the
// digger's physics parts and tables wired; each fixture adds its own handlers.
#pragma once

#include <glm/vec3.hpp>

#include <string>

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "game/battle/world/DigPlayer.h"
#include "game/config/BattleCfgSet.h"

namespace game::testing {

inline DigPlayer* CreateTestDigger(int pid, glm::vec3 pos, float capsuleHeight,
                                   const BattleCfgSet* tables) {
    engine::GameObject* o = engine::GameObject::Create("Digger" + std::to_string(pid));
    o->GetTransform().SetPosition(pos);
    auto* rb = o->AddComponent<engine::Rigidbody>();
    rb->SetConstraints(engine::FreezeRotationX | engine::FreezeRotationZ);
    auto* capsule = o->AddComponent<engine::CapsuleCollider>();
    capsule->SetRadius(0.3f);
    capsule->SetHeight(capsuleHeight);
    capsule->SetCenter({0, capsuleHeight * 0.5f, 0});
    auto* d = o->AddComponent<DigPlayer>();
    d->PId = pid;
    d->IsRobot = false;
    d->PhysicsBodyCom = rb;
    d->PhyCC = capsule;
    d->Tables = tables;
    return d;
}

}  // namespace game::testing
