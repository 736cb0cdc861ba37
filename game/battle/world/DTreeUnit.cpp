// Tree: sinking and toppling checks on physics steps, the death sequence, delayed removal.
#include "game/battle/world/DTreeUnit.h"

#include <glm/glm.hpp>

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/routine/CoroutineScheduler.h"
#include "engine/scene/GameObject.h"
#include "game/battle/world/DigPlayerWorld.h"

namespace game {

namespace {

// Removal after the tree's delay on unscaled time. The routine belongs to the tree, so a map
// destroyed first takes the pending removal with it.
engine::Coroutine RemoveLater(DTreeUnit& tree, float delay) {
    co_await engine::WaitForSecondsRealtime{delay};
    if (tree.DeadHandler) {
        auto handler = std::move(tree.DeadHandler);
        tree.DeadHandler = nullptr;
        handler(tree);
    }
    engine::Destroy(&tree.GetGameObject());
}

}  // namespace

float DTreeUnit::TiltDegrees() const {
    const glm::vec3 up = GetTransform().Up();
    const float c = std::clamp(up.y / std::max(glm::length(up), 1e-6f), -1.0f, 1.0f);
    return glm::degrees(std::acos(c));
}

void DTreeUnit::FixedUpdate() {
    if (IsFallDown) {
        return;
    }
    if (GetTransform().Position().y < SinkY) {
        IsFallDown = true;
        Dead();
        return;
    }
    // Tilt from vertical, so a lean backwards counts the same as a lean forwards.
    if (TiltDegrees() > MaxTiltDegrees) {
        IsFallDown = true;
        Dead();
    }
}

void DTreeUnit::Dead() {
    if (_deadDone) {
        return;
    }
    _deadDone = true;
    IsFallDown = true;
    engine::GameObject& object = GetGameObject();
    if (ShouldAddTorqueWhenDie) {
        if (auto* collider = object.GetComponent<engine::Collider>()) {
            collider->SetIsTrigger(true);
        }
        if (auto* rb = object.GetComponent<engine::Rigidbody>()) {
            rb->SetConstraints(engine::FreezePosition);
            engine::Random& rng = engine::Engine::Get().Rng();
            const float u = rng.Range(-1.0f, 1.0f);
            const float v = rng.Range(-1.0f, 1.0f);
            rb->AddTorqueImpulse(glm::vec3(u * TorqueWhenDie, 0.0f, v * TorqueWhenDie));
        }
    }
    DigWorld* world = DigWorld::Current();
    if (world != nullptr) {
        world->PlaySound(object, FallDownSoundName);
    }
    const int killer = FindKiller();
    if (killer >= 0 && world != nullptr) {
        world->OnTreeDead(killer, *this);
    }
    engine::StartCoroutine(*this, RemoveLater(*this, DelayDestroyTime));
}

int DTreeUnit::FindKiller() const {
    engine::PhysicsSystem* physics = engine::PhysicsSystem::Current();
    DigWorld* world = DigWorld::Current();
    if (physics == nullptr || world == nullptr) {
        return -1;
    }
    for (engine::Collider* c :
         physics->OverlapSphere(GetTransform().Position(), KillerQueryRadius)) {
        const auto owner = world->HoleOwnerOf(c->GetGameObject());
        if (owner && *owner >= 0) {
            return *owner;
        }
    }
    return -1;
}

}  // namespace game
