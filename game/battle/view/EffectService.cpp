// Effects: plays through pooled FXItems with expiry on frame time; each effect draws its
// particles and rings from its age, with its own random stream (never the game's).
#include "game/battle/view/EffectService.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/SceneRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Template.h"
#include "engine/time/Time.h"
#include "game/battle/view/Primitives.h"
#include "game/battle/view/ViewNoise.h"
#include "game/core/ObjectPool.h"

namespace game {

namespace {

using engine::render::DrawItem;
using engine::render::Material;

// Plays short effects and draws them without keeping any per-particle state. A play finds or
// builds the template for its path, and Spawn makes an object from it, stamps an EffectPlayer with
// a birth time and seed, and records the object in a pooled FXItem. From then on two things run
// apart: Update counts lifetimes down and removes finished items, while Collect works out each
// particle and ring afresh from age and seed. The same seed, index and age therefore give the same
// picture in every pass.
float Unit(std::uint32_t seed, std::uint32_t a, std::uint32_t b) {
    return Unit01(Hash32(seed, a, b));
}

// Maps u from 0..1 linearly onto the range: {0.3, 0.5} with u = 0.5 gives 0.4.
float Pick(glm::vec2 range, float u) {
    return range.x + (range.y - range.x) * u;
}

// Both meshes are built on the first call and never freed, so the returned reference stays valid
// until the program ends. Index 0 is the ball, index 1 the box.
const engine::render::MeshHandle& ParticleMesh(bool cube) {
    static const auto* meshes = [] {
        auto* m = new std::array<engine::render::MeshHandle, 2>();
        for (int i = 0; i < 2; ++i) {
            engine::render::MeshData data;
            PrimitiveDesc d;
            d.Shape = i == 1 ? PrimitiveShape::Box : PrimitiveShape::Icosphere;
            d.Detail = 0;
            d.Flat = true;
            AppendPrimitive(d, glm::mat4(1.0f), data);
            (*m)[i] = engine::render::MakeMesh(std::move(data));
        }
        return m;
    }();
    return (*meshes)[cube ? 1 : 0];
}

// Built once and kept like the particle meshes. Collect stretches it by twice the wanted radius,
// so the mesh has to stay one unit across.
const engine::render::MeshHandle& RingMesh() {
    static const auto* mesh = [] {
        engine::render::MeshData data;
        PrimitiveDesc d;
        d.Shape = PrimitiveShape::Torus;
        d.Size = {1.0f, 0.06f, 1.0f};
        d.Radius = 0.05f;
        d.Segments = 28;
        AppendPrimitive(d, glm::mat4(1.0f), data);
        return new engine::render::MeshHandle(engine::render::MakeMesh(std::move(data)));
    }();
    return *mesh;
}

// With depth writes off, overlapping glowing pieces add up instead of hiding one another.
Material Glowing() {
    Material m;
    m.Shade = engine::render::Shading::Unlit;
    m.BlendMode = engine::render::Blend::Additive;
    m.DepthWrite = false;
    return m;
}

}  // namespace

void EffectPlayer::Collect(const engine::render::PassView& pass, std::vector<DrawItem>& items) {
    if (!Desc || !pass.Sees(GetGameObject().Layer())) {
        return;
    }
    const engine::Transform& t = GetTransform();
    const glm::vec3 origin = t.Position();
    const float scale = t.LossyScale().x;
    // The floor on scale keeps the culling sphere from collapsing when the object is scaled to
    // zero.
    if (!pass.View.IntersectsSphere(origin, Desc->Radius * std::max(scale, 0.01f))) {
        return;
    }
    // Both times are doubles and are narrowed only after subtracting, so the age stays precise
    // late in a long session.
    const float age = static_cast<float>(pass.Frame->Time - BornAt);
    if (age < 0.0f) {
        return;
    }
    for (std::size_t b = 0; b < Desc->Bursts.size(); ++b) {
        const ParticleBurstDesc& burst = Desc->Bursts[b];
        const Material mat = burst.Glow ? Glowing() : Material{};
        const engine::render::MeshHandle& mesh = ParticleMesh(burst.Cube);
        const engine::render::MeshId id = mesh->Upload();
        for (int i = 0; i < burst.Count; ++i) {
            // Each particle needs its own key for its random draws: particle 3 of burst 1 gets 67.
            // Keys stay distinct while a burst has at most 64 particles. The last argument of Unit
            // selects the property (0 life, 1 angle, up to 7 colour), and a new property needs an
            // unused number or it will move in step with an old one.
            const auto key = static_cast<std::uint32_t>(b * 64 + static_cast<std::size_t>(i));
            const float life = Pick(burst.Life, Unit(Seed, key, 0));
            // Particles of one burst die at different times. A life of zero is skipped here too,
            // so the division by life below never sees zero.
            if (age >= life) {
                continue;
            }
            const float angle = 2.0f * std::numbers::pi_v<float> * Unit(Seed, key, 1);
            const float speed = Pick(burst.Speed, Unit(Seed, key, 2)) * scale;
            const float up = Pick(burst.Up, Unit(Seed, key, 3)) * scale;
            const float size = Pick(burst.Size, Unit(Seed, key, 4)) * scale;
            // Position comes straight from the age, with no stepping. With up 2, gravity 9 and
            // scale 1, the height at 0.2 s is 0.4 - 0.18 = 0.22. Gravity is scaled along with the
            // speeds, so a larger effect traces the same arc, only bigger.
            const glm::vec3 p =
                origin + glm::vec3(std::cos(angle) * speed * age,
                                   up * age - 0.5f * burst.Gravity * scale * age * age,
                                   std::sin(angle) * speed * age);
            // The size falls slowly at first and reaches zero at the end of life, so particles
            // don't pop out: at half life they are still at 75 percent.
            const float k = age / life;
            const float s = size * (1.0f - k * k);
            // The fixed 0.5 in y means the vector can't be zero, which normalize could not handle.
            const glm::vec3 axis = glm::normalize(
                glm::vec3(Unit(Seed, key, 5) - 0.5f, 0.5f, Unit(Seed, key, 6) - 0.5f));
            const glm::mat4 model =
                glm::translate(glm::mat4(1.0f), p) *
                glm::rotate(glm::mat4(1.0f), glm::radians(burst.Spin * age), axis) *
                glm::scale(glm::mat4(1.0f), glm::vec3(s));
            // The modulo keeps the index in range if the product rounds up to the colour count.
            // Colors must hold at least one entry, since its size is the divisor.
            const glm::vec4 color =
                burst.Colors[static_cast<std::size_t>(Unit(Seed, key, 7) *
                                                      static_cast<float>(burst.Colors.size())) %
                             burst.Colors.size()];
            items.push_back(DrawItem{id, mat, model, color});
        }
    }
    if (!Desc->Rings.empty()) {
        const engine::render::MeshId ring = RingMesh()->Upload();
        for (const RingDesc& r : Desc->Rings) {
            // A ring waits out its delay and then runs on its own clock. The range test also drops
            // rings with a life of zero before the division.
            const float local = age - r.Delay;
            if (local < 0.0f || local >= r.Life) {
                continue;
            }
            const float k = local / r.Life;
            // Fast at first, then slowing: at half life the ring has covered 75 percent of the
            // way, so a radius of 0.2 to 1.4 stands at 1.1.
            const float eased = 1.0f - (1.0f - k) * (1.0f - k);
            const float radius = Pick(r.Radius, eased) * scale;
            // Only x and z grow with the radius, so the ring widens without getting taller. The
            // small lift raises it above the effect's origin.
            const glm::mat4 model =
                glm::translate(glm::mat4(1.0f), origin + glm::vec3(0, 0.05f, 0)) *
                glm::scale(glm::mat4(1.0f), glm::vec3(radius * 2.0f, 1.0f, radius * 2.0f));
            glm::vec4 color = r.Color;
            color.a *= 1.0f - k;
            items.push_back(DrawItem{ring, Glowing(), model, color});
        }
    }
}

// The registry serves as the cache: the first request for a path loads the description and
// registers a template, later ones find it there. A failed load registers nothing, so the next
// request asks the loader again.
const engine::Template* EffectService::EffectTemplate(const std::string& resourcePath) {
    engine::TemplateRegistry& registry = engine::Engine::Get().Templates();
    if (const engine::Template* tpl = registry.Find(resourcePath)) {
        return tpl;
    }
    std::shared_ptr<const EffectDesc> desc = LoadEffectDesc(resourcePath);
    if (!desc) {
        return nullptr;
    }
    auto tpl = std::make_shared<engine::Template>();
    tpl->Name = resourcePath;
    // The lambda holds the description by shared pointer, so all objects built from this template
    // share one copy and it lives as long as the template does.
    tpl->Build = [desc](const engine::Template& t) {
        engine::GameObject* go = engine::GameObject::Create(t.Name);
        go->AddComponent<EffectPlayer>()->Desc = desc;
        return go;
    };
    registry.Register(tpl);
    return registry.Find(resourcePath);
}

void EffectService::Awake() {
    _instance = this;
}

engine::GameObject* EffectService::RootTf() const {
    return &GetGameObject();
}

// Returns null when the scene is not drawn or the object could not be made, so callers that keep
// the item must check it. With a parent, the position argument is ignored and the effect sits at
// the parent's origin.
FXItem* EffectService::Spawn(const engine::Template& tpl, engine::GameObject* parent,
                             glm::vec3 position, float lifeTime, float scale, bool loop) {
    // Nobody would see it: a headless battle throws hundreds of dig bursts a second.
    if (!engine::render::SceneIsDrawn()) {
        return nullptr;
    }
    engine::GameObject* go =
        engine::Instantiate(tpl, parent != nullptr ? &parent->GetTransform() : &GetTransform());
    if (go == nullptr) {
        return nullptr;
    }
    engine::Transform& t = go->GetTransform();
    if (parent != nullptr) {
        t.SetLocalPosition(glm::vec3(0.0f));
    } else {
        t.SetPosition(position);
    }
    // Sets the world rotation, so an attached effect starts upright however its parent is turned.
    t.SetRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    t.SetLocalScale(glm::vec3(scale));
    // Templates passed in from outside need not carry an EffectPlayer; those are only timed and
    // removed.
    if (auto* player = go->GetComponent<EffectPlayer>()) {
        player->BornAt = engine::Engine::Get().GetTime().Time;
        // Multiplying by an odd number maps different play counts to different seeds, so plays of
        // one effect don't look alike until the counter wraps.
        player->Seed = ++_plays * 2654435761u;
    }
    // A pooled item still carries values from its last use, so every field has to be set here.
    FXItem* item = GenericPool<FXItem>::Get();
    item->LifeTime = lifeTime;
    item->ItemGo = go;
    item->IsLoop = loop;
    _playingFXItemList.push_back(item);
    return item;
}

// The drawn check comes before the template lookup, so headless runs don't even load the
// description.
void EffectService::PlayDigFX(glm::vec3 worldPos, float lifeTime, float scale) {
    if (!engine::render::SceneIsDrawn()) {
        return;
    }
    if (const engine::Template* tpl = EffectTemplate(DigFXTemplate)) {
        Spawn(*tpl, nullptr, worldPos, lifeTime, scale, false);
    }
}

void EffectService::PlayFX(const engine::Template* tpl, glm::vec3 worldPos, float lifeTime,
                           float scale) {
    if (tpl != nullptr) {
        Spawn(*tpl, nullptr, worldPos, lifeTime, scale, false);
    }
}

void EffectService::PlayFX(const std::string& path, glm::vec3 worldPos, float lifeTime,
                           float scale) {
    const engine::Template* tpl = EffectTemplate("Effects/" + path);
    if (tpl == nullptr) {
        engine::Log().error("PlayFX Error {}", path);
        return;
    }
    Spawn(*tpl, nullptr, worldPos, lifeTime, scale, false);
}

// The item goes back to the pool when its life ends and may then stand for another play, so a
// caller must not keep the pointer past that. Only a lifeTime of exactly -1 loops.
FXItem* EffectService::PlayFX(const std::string& path, engine::GameObject& root, float lifeTime,
                              float scale) {
    const engine::Template* tpl = EffectTemplate("Effects/" + path);
    if (tpl == nullptr) {
        engine::Log().error("PlayFX Error {}", path);
        return nullptr;
    }
    return Spawn(*tpl, &root, glm::vec3(0.0f), lifeTime, scale, lifeTime == -1.0f);
}

// Limits repeats per pId. After a fall at 10.0 s, a report at 11.0 is dropped and leaves the
// stored time alone, so one at 11.6 shows again.
void EffectService::PlayRivalFell(int pId, glm::vec3 worldPos) {
    constexpr double kOncePerSeconds = 1.5;
    const double now = engine::Engine::Get().GetTime().Time;
    for (auto& [id, at] : _rivalFellAt) {
        if (id == pId) {
            if (now - at < kOncePerSeconds) {
                return;
            }
            at = now;
            PlayFX("RivalFall", worldPos, 1.0f, 1.0f);
            return;
        }
    }
    _rivalFellAt.emplace_back(pId, now);
    PlayFX("RivalFall", worldPos, 1.0f, 1.0f);
}

// The index must be in range. The object may already be gone, for example with its parent, hence
// the handle check. The handle is cleared before release so the pooled item no longer refers to
// the object.
void EffectService::Remove(std::size_t index) {
    FXItem* item = _playingFXItemList[index];
    if (engine::GameObject* go = item->ItemGo.Get()) {
        engine::Destroy(go);
    }
    item->ItemGo = {};
    _playingFXItemList.erase(_playingFXItemList.begin() + static_cast<std::ptrdiff_t>(index));
    GenericPool<FXItem>::Release(item);
}

// An item that is null or no longer playing is not found and is ignored.
void EffectService::DestoryFxItem(FXItem* item) {
    const auto it = std::find(_playingFXItemList.begin(), _playingFXItemList.end(), item);
    if (it != _playingFXItemList.end()) {
        Remove(static_cast<std::size_t>(it - _playingFXItemList.begin()));
    }
}

void EffectService::Update() {
    const float dt = engine::Time::DeltaTime();
    // Walks backwards because Remove shifts the later entries down, and those have already been
    // visited. Testing before the decrement also handles an empty list with the unsigned index.
    for (std::size_t i = _playingFXItemList.size(); i-- > 0;) {
        FXItem* item = _playingFXItemList[i];
        item->LifeTime -= dt;
        // Frame times summed in floats land a hair short of the life they add up to.
        constexpr float kRounding = 1e-5f;
        if (item->LifeTime <= kRounding && !item->IsLoop) {
            Remove(i);
        }
    }
}

// Ends the remaining plays, looping ones included, so their items return to the pool. The instance
// is cleared only if no newer service has taken its place.
void EffectService::OnDestroy() {
    while (!_playingFXItemList.empty()) {
        Remove(_playingFXItemList.size() - 1);
    }
    if (_instance == this) {
        _instance = nullptr;
    }
}

}  // namespace game
