// Map dressing: terrain view, light, tree and prop models, islets, decals, clouds.
#include "game/battle/view/MapView.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "game/battle/view/CameraRoot.h"
#include "game/battle/view/EffectService.h"
#include "game/battle/view/ModelLibrary.h"
#include "game/battle/view/Primitives.h"
#include "game/battle/view/TerrainView.h"
#include "game/battle/view/ViewNoise.h"
#include "game/battle/world/DTreeUnit.h"
#include "game/battle/world/DigPlayer.h"
#include "game/battle/world/MapRoot.h"
#include "game/battle/world/MapTemplate.h"

namespace game {

namespace {

// A small floating islet in the map's colours for a piece of decoration to stand on.
engine::render::MeshHandle IsletMesh(const MapLook& look) {
    engine::render::MeshData data;
    AppendFloatingIsland(1.9f, 0.18f, 1.5f, 9, look.TopColor, look.UndersideColor, data);
    return engine::render::MakeMesh(std::move(data));
}

}  // namespace

// Sorts the root's direct children: one with a `DTreeUnit` is a tree, while "Decoration" and
// "DecalLayer" are containers whose own children are dressed by their names. The `MapRoot` must
// already be on the root; without it nothing is added.
void DressMap(engine::GameObject& root, const MapTemplateData& data, const std::string& path) {
    MapRoot* map = root.GetComponent<MapRoot>();
    if (map == nullptr) {
        engine::Log().error("{}: no map to dress", path);
        return;
    }
    const MapLook look = LoadMapLook(path, data.TopLayer.BlockMat, data.MidLayer.BlockMat);
    // The top face of the bottom box: a centre at -10 with a height of 2 gives -9.
    const float floorY = data.Bottom.Center.y + data.Bottom.Size.y * 0.5f;
    root.AddComponent<TerrainView>()->Bind(*map, look, floorY);
    root.AddComponent<engine::render::SceneLighting>()->Light = look.Light;

    // Built once here and shared by each decoration piece below.
    const engine::render::MeshHandle islet = IsletMesh(look);
    for (engine::Transform* child : root.GetTransform().Children()) {
        engine::GameObject& o = child->GetGameObject();
        if (DTreeUnit* tree = o.GetComponent<DTreeUnit>()) {
            // "Tree_Oak" gives the kind "Oak"; a name without the prefix gives an empty kind.
            const std::string kind = o.Name().rfind("Tree_", 0) == 0 ? o.Name().substr(5) : "";
            const auto it = data.TreeKinds.find(kind);
            // A kind listed in the map data names its own model; for others the model path is
            // built from the kind. The same choice is repeated below so that the size comes from
            // the model actually shown.
            ModelLibrary::Dress(o, it != data.TreeKinds.end() ? it->second.Model : "Props/" + kind);
            auto* view = o.AddComponent<TreeView>();
            view->Tree = tree;
            // The model's bounding radius gives its size: crowns are about half as wide as the
            // tree is tall.
            const float size =
                ModelLibrary::Get(it != data.TreeKinds.end() ? it->second.Model : "Props/" + kind)
                    ->CullRadius;
            // Both sizes are for unit scale, and `Prepare` multiplies them by the tree's scale. A
            // bounding radius of 2 gives a crown radius of 0.9 and a height of 2.8.
            view->CrownRadius = size * 0.45f;
            view->Height = size * 1.4f;
            // Looked up after `Dress`, which supplies the model. With no pivot the handle stays
            // empty and the tree fades but doesn't sway.
            if (engine::Transform* pivot = o.GetTransform().Find(ModelLibrary::PivotName)) {
                view->Pivot = &pivot->GetGameObject();
            }
            const glm::vec3 p = o.GetTransform().Position();
            view->Phase = Unit01(static_cast<std::uint32_t>(p.x * 131.0f + p.z * 977.0f));
        } else if (o.Name() == "Decoration") {
            for (engine::Transform* piece : o.GetTransform().Children()) {
                engine::GameObject& prop = piece->GetGameObject();
                ModelLibrary::Dress(prop, prop.Name());
                engine::GameObject* rock = engine::GameObject::Create("Islet", &prop);
                auto* r = rock->AddComponent<engine::render::MeshRenderer>();
                r->Mesh = islet;
            }
        } else if (o.Name() == "DecalLayer") {
            for (engine::Transform* decal : o.GetTransform().Children()) {
                ModelLibrary::Dress(decal->GetGameObject(), decal->GetGameObject().Name());
            }
            o.AddComponent<DecalLayerView>()->Map = map;
        }
    }
    const glm::vec3 center(map->XCnt * 0.5f, 0.0f, map->ZCnt * 0.5f);
    root.AddComponent<CloudView>()->Build(look, center, std::max(map->MapWidth, map->MapHeight));
}

// Gathers from the passes whether the tree is seen and whether it hides the digger, eases the
// opacity, then either puffs or sways. The fade comes before the early returns, so a tree felled
// while see-through still turns solid again.
void TreeView::Prepare(const engine::render::FrameView& frame,
                       const std::vector<engine::render::PassView>& passes) {
    DTreeUnit* tree = Tree.Get();
    if (tree == nullptr) {
        return;
    }
    const glm::vec3 position = GetTransform().Position();
    bool seen = false;
    bool hides = false;
    const CameraRoot* camera = CameraRoot::Instance();
    const DigPlayer* master = camera != nullptr ? camera->Master.Get() : nullptr;
    const float scale = GetTransform().LossyScale().y;
    for (const engine::render::PassView& pass : passes) {
        // One pass that sees the tree is enough. This only decides whether to sway; the fade runs
        // regardless.
        seen = seen || pass.View.IntersectsSphere(position + glm::vec3(0, 1, 0), 2.5f);
        // Only the battle's own view looks at the player's digger; a fallen tree hides nothing.
        if (pass.IsWindow && master != nullptr && !tree->IsFallDown) {
            hides = hides ||
                    TreeHidesTarget(pass.State.Position,
                                    master->GetTransform().Position() + glm::vec3(0.0f, 0.5f, 0.0f),
                                    position, CrownRadius * scale, Height * scale);
        }
    }
    // The first call has no earlier time, so it starts with a step of zero.
    if (_lastTime < 0.0) {
        _lastTime = frame.UnscaledTime;
    }
    // Unscaled time keeps the fade independent of game speed. The cap of 0.25 s limits one step to
    // 4 * 0.25 = 1, a full fade.
    const auto dt = static_cast<float>(std::clamp(frame.UnscaledTime - _lastTime, 0.0, 0.25));
    _lastTime = frame.UnscaledTime;
    // A quick fade rather than a pop as the digger passes behind it.
    const float target = hides ? kSeeThroughAlpha : 1.0f;
    // At 4 per second, going from 1 to 0.35 takes about 0.16 s; the min and max below stop it from
    // overshooting.
    const float step = 4.0f * dt;
    _opacity =
        _opacity < target ? std::min(target, _opacity + step) : std::max(target, _opacity - step);
    FadeToward(hides);

    if (tree->IsFallDown) {
        if (!_puffed) {
            // Set before the service is looked up, so the puff is tried once only, even when there
            // is no effect service. The height is held at -0.5 or above: a tree already at -2
            // still puffs at -0.5.
            _puffed = true;
            if (EffectService* fx = EffectService::Instance()) {
                fx->PlayFX("DustPuff",
                           glm::vec3(position.x, std::max(position.y, -0.5f), position.z), 1.0f,
                           1.0f);
            }
        }
        return;
    }
    engine::GameObject* pivot = Pivot.Get();
    // The sway is worked out from absolute time, so skipped frames need no catching up when the
    // tree comes back into view.
    if (pivot == nullptr || !seen) {
        return;
    }
    // Counted in cycles, with `Phase` as an offset: at 0.35 Hz one sway takes about 2.9 s.
    const float t = static_cast<float>(frame.Time) * SwayHz + Phase;
    const float a = std::sin(t * 2.0f * std::numbers::pi_v<float>) * SwayDegrees;
    // The second axis runs at 0.65 of the first one's rate and 0.6 of its angle, so the tree
    // wanders instead of rocking along one line.
    const float b = std::cos(t * 1.3f * std::numbers::pi_v<float>) * SwayDegrees * 0.6f;
    pivot->GetTransform().SetLocalRotation(glm::quat(glm::radians(glm::vec3(a, 0.0f, b))));
}

bool TreeHidesTarget(glm::vec3 camera, glm::vec3 target, glm::vec3 treeBase, float radius,
                     float height) {
    // On the ground plane: how far along the sight line the tree stands and how far from it.
    const glm::vec2 c(camera.x, camera.z);
    const glm::vec2 d = glm::vec2(target.x, target.z) - c;
    const float length2 = glm::dot(d, d);
    // A camera straight above the target has no sight line on the ground, and dividing by this
    // length would fail.
    if (length2 < 1e-6f) {
        return false;
    }
    const glm::vec2 p(treeBase.x, treeBase.z);
    // The share of the way from camera to target at the point nearest the tree. For a camera at
    // (0, 10, 0), a target at (0, 0.5, 10) and a tree at (0.5, 0, 8), it is 80 / 100 = 0.8 and the
    // tree stands 0.5 off the line.
    const float t = glm::dot(p - c, d) / length2;
    // Behind the camera, or beyond the digger (where it hides nothing of it).
    if (t <= 0.0f || t >= 1.0f) {
        return false;
    }
    if (glm::length(p - (c + d * t)) > radius) {
        return false;
    }
    // The sight line comes down toward the digger; a tree lower than the line there lets it
    // pass over.
    const float lineHeight = camera.y + (target.y - camera.y) * t - treeBase.y;
    // In the same example the line is at 10 - 9.5 * 0.8 = 2.4 over the tree's base: a height of
    // 2.8 hides the digger, one of 2 does not.
    return lineHeight < height;
}

// Puts `_opacity` on the tree's renderers. `hides` only decides when they are first collected; how
// far they fade comes from `_opacity` alone.
void TreeView::FadeToward(bool hides) {
    if (!_partsFound) {
        if (!hides) {
            return;  // nothing to fade until it first stands in the way
        }
        _partsFound = true;
        for (engine::render::MeshRenderer* r :
             GetGameObject().GetComponentsInChildren<engine::render::MeshRenderer>()) {
            // Parts that already blend are left out and keep their look. The saved material is the
            // solid one, because nothing has been faded before this point.
            if (r->Mat.BlendMode == engine::render::Blend::Opaque) {
                _parts.push_back({r, r->Mat});
            }
        }
    }
    for (Part& part : _parts) {
        engine::render::MeshRenderer* r = part.Renderer.Get();
        if (r == nullptr) {
            continue;
        }
        // From the first collection on, this restores the saved material on every call, so a
        // change made to `Mat` elsewhere does not last.
        if (_opacity >= 1.0f) {
            r->Mat = part.Solid;
            continue;
        }
        // Starting from the solid copy keeps the alpha from shrinking further each frame.
        r->Mat = part.Solid;
        r->Mat.BlendMode = engine::render::Blend::Alpha;
        r->Mat.DepthWrite = false;
        r->Mat.Color.a = part.Solid.Color.a * _opacity;
    }
}

void DecalLayerView::Prepare(const engine::render::FrameView& /*frame*/,
                             const std::vector<engine::render::PassView>& /*passes*/) {
    const MapRoot* map = Map.Get();
    if (map == nullptr) {
        return;
    }
    const float size = map->GridBlockSize();
    // Checked on every drawn frame, so a decal returns if its cell is filled again.
    for (engine::Transform* child : GetTransform().Children()) {
        const glm::vec3 p = child->Position();
        // Floor before the cast, which would cut toward zero and put -0.4 in cell 0 instead of -1.
        // Note that `HoleFlag` takes z first.
        const int x = static_cast<int>(std::floor(p.x / size));
        const int z = static_cast<int>(std::floor(p.z / size));
        const bool open = map->HoleFlag(z, x) == 0;
        // True only when the decal's state is wrong (active over an open cell, or inactive over a
        // solid one), so `SetActive` runs only on a change.
        if (child->GetGameObject().ActiveSelf() == open) {
            child->GetGameObject().SetActive(!open);
        }
    }
}

// Makes three cloud shapes of 3, 4 and 5 puffs, then places `look.Clouds` clouds that share them.
// Both lists are cleared first, so a second call replaces the clouds.
void CloudView::Build(const MapLook& look, glm::vec3 center, float extent) {
    _center = center;
    _span = extent * 3.0f;
    _mat = engine::render::Material{};
    _mat.Emissive = 0.35f;
    _meshes.clear();
    _clouds.clear();
    for (int m = 0; m < 3; ++m) {
        engine::render::MeshData data;
        const int puffs = 3 + m;
        for (int p = 0; p < puffs; ++p) {
            PrimitiveDesc d;
            d.Shape = PrimitiveShape::Icosphere;
            d.Detail = 1;
            d.Flat = true;
            d.Jitter = 0.12f;
            // Steps of 16 keep the shapes' seeds apart: 1 to 3, 17 to 20 and 33 to 37.
            d.Seed = static_cast<std::uint32_t>(m * 16 + p + 1);
            const float r = 1.2f + 0.8f * Unit01(d.Seed * 7u);
            d.Size = {r * 2.0f, r * 1.4f, r * 1.8f};
            d.Color = look.CloudColor;
            // Centres the row on zero: three puffs sit at -1.6, 0 and 1.6.
            const float x = (static_cast<float>(p) - static_cast<float>(puffs - 1) * 0.5f) * 1.6f;
            AppendPrimitive(
                d, glm::translate(glm::mat4(1.0f), {x, 0.3f * Unit01(d.Seed * 13u), 0.0f}), data);
        }
        _meshes.push_back(engine::render::MakeMesh(std::move(data)));
    }
    for (int i = 0; i < look.Clouds; ++i) {
        const auto seed = static_cast<std::uint32_t>(i * 7919 + 17);
        Cloud c;
        // Each cloud gets its own sector, about 51 degrees for seven clouds, and the noise shifts
        // it within that sector.
        const float angle = 2.0f * std::numbers::pi_v<float> *
                            (static_cast<float>(i) + Unit01(seed)) /
                            static_cast<float>(std::max(look.Clouds, 1));
        // At least 0.75 of the extent, just past the corner of a square slab at about 0.71.
        const float radius = extent * (0.75f + 0.6f * Unit01(seed + 1));
        c.Start = center + glm::vec3(std::cos(angle) * radius, -9.0f - 9.0f * Unit01(seed + 2),
                                     std::sin(angle) * radius);
        c.Scale = 1.2f + 1.4f * Unit01(seed + 3);
        c.Speed = 0.25f + 0.35f * Unit01(seed + 4);
        c.Mesh = i % 3;
        _clouds.push_back(c);
    }
}

// Positions follow from the frame's time with no stored state, so passes of one frame agree on
// where a cloud is.
void CloudView::Collect(const engine::render::PassView& pass,
                        std::vector<engine::render::DrawItem>& items) {
    if (!pass.Sees(GetGameObject().Layer())) {
        return;
    }
    const float t = static_cast<float>(pass.Frame->Time);
    for (const Cloud& c : _clouds) {
        glm::vec3 p = c.Start;
        // Drift along x and wrap around the slab, far enough out that the jump goes unseen.
        const float travel = std::fmod(p.x - _center.x + _span * 0.5f + c.Speed * t, _span);
        // With centre 10 and span 60 the clouds stay in -20 to 40: one that would have reached 45
        // has a travel of 65, wrapped to 5, and appears at -15.
        p.x = _center.x - _span * 0.5f + travel;
        // The outermost of five puffs sits 3.2 from the middle and reaches about 2 further, so 6
        // at unit scale covers the widest shape.
        if (!pass.View.IntersectsSphere(p, 6.0f * c.Scale)) {
            continue;
        }
        const glm::mat4 model =
            glm::translate(glm::mat4(1.0f), p) * glm::scale(glm::mat4(1.0f), glm::vec3(c.Scale));
        items.push_back(
            {_meshes[static_cast<std::size_t>(c.Mesh)]->Upload(), _mat, model, glm::vec4(1.0f)});
    }
}

}  // namespace game
