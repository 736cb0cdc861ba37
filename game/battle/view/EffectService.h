// Short-lived world effects of the battle: the dirt burst diggers throw up, dust and sparkles.
// Each play makes one scene object, recorded in a pooled FXItem, removed when its life ends.
// An effect's object draws itself (EffectPlayer) from its description and age. While the scene
// is not drawn (headless runs) plays make nothing.
#pragma once

#include <glm/vec3.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/render/MeshResource.h"
#include "engine/render/SceneComponents.h"
#include "game/battle/view/EffectDesc.h"

namespace engine {
class GameObject;
struct Template;
}  // namespace engine

namespace game {

struct FXItem {
    float LifeTime = 0.0f;  // seconds left
    engine::Handle<engine::GameObject> ItemGo;
    bool IsLoop = false;  // never expires by time
};

// Draws one effect: its bursts and rings as they stand `age` seconds after it started.
class EffectPlayer : public engine::render::SceneDrawer {
public:
    std::shared_ptr<const EffectDesc> Desc;
    double BornAt = 0.0;  // scaled game time
    std::uint32_t Seed = 1;

    void Collect(const engine::render::PassView& pass,
                 std::vector<engine::render::DrawItem>& items) override;
};

class EffectService : public engine::Component {
public:
    static EffectService* Instance() { return _instance; }

    // The template of the dig effect; "Effects/DigBurst" unless set.
    std::string DigFXTemplate = "Effects/DigBurst";

    void PlayDigFX(glm::vec3 worldPos, float lifeTime, float scale);
    // Nothing for an absent template.
    void PlayFX(const engine::Template* tpl, glm::vec3 worldPos, float lifeTime, float scale);
    // The resource "Effects/" + path; a missing one logs "PlayFX Error " and the path.
    void PlayFX(const std::string& path, glm::vec3 worldPos, float lifeTime, float scale);
    // Attached to `root`; a life of -1 loops until DestoryFxItem.
    FXItem* PlayFX(const std::string& path, engine::GameObject& root, float lifeTime, float scale);
    void DestoryFxItem(FXItem* item);
    // A rival fell into the player's hole: a ring and sparkles where it went down. A fall
    // reported by several blocks shows once.
    void PlayRivalFell(int pId, glm::vec3 worldPos);

    std::size_t PlayingCount() const { return _playingFXItemList.size(); }
    engine::GameObject* RootTf() const;

    // The template that plays the effect at "Effects/..." path, made on first use; null when
    // there is no such effect.
    static const engine::Template* EffectTemplate(const std::string& resourcePath);

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    FXItem* Spawn(const engine::Template& tpl, engine::GameObject* parent, glm::vec3 position,
                  float lifeTime, float scale, bool loop);
    void Remove(std::size_t index);

    static inline EffectService* _instance = nullptr;
    std::vector<FXItem*> _playingFXItemList;
    std::uint32_t _plays = 0;
    std::vector<std::pair<int, double>> _rivalFellAt;  // pId, scaled time
};

}  // namespace game
