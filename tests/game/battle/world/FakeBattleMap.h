// A small headless battle ground for digger and tree tests: one-unit blocks with mesh colliders
// and trigger boxes, the bottom "地底层" half a unit down (a digger at the bottom still
// reaches through the surface, so a refill lifts it) and a "DeadTrigger" below the field.
// Carving a block here takes its whole top away; refilling brings the square back.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "game/battle/world/DigPlayerWorld.h"

namespace game::testing {

struct FakeBlock : engine::Component {
    int Owner = -1;
};

struct FakeWorld : DigWorld {
    std::optional<int> HoleOwnerOf(const engine::GameObject& object) const override {
        if (const auto* b = object.GetComponent<FakeBlock>()) {
            return b->Owner;
        }
        return std::nullopt;
    }
    void PlaySound(engine::GameObject& emitter, const std::string& clip) override {
        Sounds.push_back(emitter.Name() + ":" + clip);
    }
    void OnTreeDead(int killer, DTreeUnit& /*tree*/) override { TreeKills.push_back(killer); }
    std::vector<std::string> Sounds;
    std::vector<int> TreeKills;
};

class FakeBattleMap {
public:
    explicit FakeBattleMap(int xCnt, int zCnt) : XCnt(xCnt), ZCnt(zCnt) {
        engine::EngineOptions o;
        o.FrameSeconds = 0.02;  // one physics step per frame
        Engine = std::make_unique<engine::Engine>(std::move(o));
        Physics = std::make_unique<engine::PhysicsSystem>(*Engine);
        World = std::make_unique<FakeWorld>();
        Scope = std::make_unique<ScopedDigWorld>(*World);
        Root = engine::GameObject::Create("Map");
        for (int z = 0; z < zCnt; ++z) {
            for (int x = 0; x < xCnt; ++x) {
                engine::GameObject* block = engine::GameObject::Create("DBlock", Root);
                block->AddComponent<engine::MeshCollider>();
                auto* box = block->AddComponent<engine::BoxCollider>();
                box->SetIsTrigger(true);
                box->SetCenter({x + 0.5f, -0.5f, z + 0.5f});
                block->AddComponent<FakeBlock>();
                Blocks.push_back(block);
                Refill(x, z);
            }
        }
        engine::GameObject* bottom = engine::GameObject::Create("地底层", Root);
        bottom->GetTransform().SetPosition({xCnt * 0.5f, -1.0f, zCnt * 0.5f});
        bottom->AddComponent<engine::BoxCollider>()->SetSize({float(xCnt), 1, float(zCnt)});
        engine::GameObject* dead = engine::GameObject::Create("DeadTrigger", Root);
        dead->GetTransform().SetPosition({xCnt * 0.5f, -6.0f, zCnt * 0.5f});
        auto* deadBox = dead->AddComponent<engine::BoxCollider>();
        deadBox->SetSize({xCnt + 40.0f, 2, zCnt + 40.0f});
        deadBox->SetIsTrigger(true);
    }
    ~FakeBattleMap() {
        Scope.reset();
        Engine.reset();
        Physics.reset();
    }

    engine::GameObject* Block(int x, int z) const { return Blocks[x + z * XCnt]; }
    int Owner(int x, int z) const { return Block(x, z)->GetComponent<FakeBlock>()->Owner; }

    // The whole block is carved by `owner`.
    void Carve(int x, int z, int owner) {
        Block(x, z)->GetComponent<engine::MeshCollider>()->SetMesh({}, {});
        Block(x, z)->GetComponent<FakeBlock>()->Owner = owner;
    }
    void Refill(int x, int z) {
        const float x0 = float(x), z0 = float(z);
        const std::vector<glm::vec3> v = {
            {x0, 0, z0}, {x0, 0, z0 + 1}, {x0 + 1, 0, z0 + 1}, {x0 + 1, 0, z0}};
        const std::vector<uint32_t> i = {0, 1, 2, 0, 2, 3};
        Block(x, z)->GetComponent<engine::MeshCollider>()->SetMesh(v, i);
        Block(x, z)->GetComponent<FakeBlock>()->Owner = -1;
    }

    void Frames(int n) { Engine->RunFrames(n); }

    int XCnt, ZCnt;
    std::unique_ptr<engine::Engine> Engine;
    std::unique_ptr<engine::PhysicsSystem> Physics;
    std::unique_ptr<FakeWorld> World;
    std::unique_ptr<ScopedDigWorld> Scope;
    engine::GameObject* Root = nullptr;
    std::vector<engine::GameObject*> Blocks;
};

}  // namespace game::testing
