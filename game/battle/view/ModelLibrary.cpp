// Model library: descriptions loaded and meshed once per path, instances sharing the meshes.
#include "game/battle/view/ModelLibrary.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/trigonometric.hpp>
#include <nlohmann/json.hpp>

#include <map>
#include <mutex>
#include <optional>

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/SceneComponents.h"
#include "engine/resources/Resources.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Template.h"
#include "game/battle/view/ModelDesc.h"

namespace game {

namespace {

using engine::render::Material;
using engine::render::MeshData;

// glm's constructor from a vec3 takes radians and turns about x first, then y, then z. Nodes and
// parts both come through here, so the same authored angles mean the same turn in either place.
glm::quat Euler(const glm::vec3& degrees) {
    return glm::quat(glm::radians(degrees));
}

// The rotation is the right-hand factor, so it acts first, about the part's own origin. A part at
// (1, 0, 0) turned 90 degrees about y stays at x = 1; the other order would swing it round to (0,
// 0, -1).
glm::mat4 PartTransform(const glm::vec3& position, const glm::vec3& rotation) {
    return glm::translate(glm::mat4(1.0f), position) * glm::mat4_cast(Euler(rotation));
}

Material NodeMaterial(const ModelNodeDesc& node) {
    Material m;
    m.Shade = node.Unlit ? engine::render::Shading::Unlit : engine::render::Shading::Lit;
    m.Emissive = node.Emissive;
    // Only the alpha is set here. The parts' colours travel in the mesh's vertices, which lets one
    // material serve a node of many colours.
    m.Color.a = node.Opacity;
    if (node.Blend != ModelBlend::Opaque) {
        m.BlendMode = node.Blend == ModelBlend::Alpha ? engine::render::Blend::Alpha
                                                      : engine::render::Blend::Additive;
        // A see-through surface that wrote depth would hide whatever is drawn behind it
        // afterwards.
        m.DepthWrite = false;
    }
    return m;
}

std::shared_ptr<ModelAsset> Build(const ModelDesc& desc, const std::string& path) {
    auto asset = std::make_shared<ModelAsset>();
    asset->Path = path;
    asset->ShadowRadius = desc.ShadowRadius;
    asset->CullRadius = desc.CullRadius;
    for (const ModelNodeDesc& n : desc.Nodes) {
        ModelAsset::Node node;
        node.Name = n.Name;
        // Searches only the nodes added so far, so a parent listed after its child is not found
        // and the node stays on the pivot (-1). An index found here is lower than the node's own,
        // which BuildNodes relies on.
        for (std::size_t i = 0; i < asset->Nodes.size(); ++i) {
            if (asset->Nodes[i].Name == n.Parent) {
                node.Parent = static_cast<int>(i);
            }
        }
        node.Position = n.Position;
        node.Rotation = Euler(n.Rotation);
        node.Scale = n.Scale;
        node.Mat = NodeMaterial(n);
        // Parts are merged in the node's own space. The node's position, rotation and scale stay
        // out of the vertices, so they can still be changed on the object that carries the mesh.
        MeshData mesh;
        for (const ModelPartDesc& part : n.Parts) {
            AppendPrimitive(part.Primitive, PartTransform(part.Position, part.Rotation), mesh);
            if (part.MirrorX) {
                // The mirror acts after the part is placed, so a part at x = 0.3 appears again at
                // x = -0.3 with its tilt reversed. AppendPrimitive notices the reflection and
                // turns the triangles back to face outward.
                const glm::mat4 mirror = glm::scale(glm::mat4(1.0f), glm::vec3(-1.0f, 1.0f, 1.0f));
                AppendPrimitive(part.Primitive,
                                mirror * PartTransform(part.Position, part.Rotation), mesh);
            }
        }
        // A node without triangles keeps a null mesh but is still added, so its children have
        // something to hang from. The count is taken before the mesh is moved away.
        if (!mesh.Indices.empty()) {
            asset->TriangleCount += static_cast<int>(mesh.Indices.size() / 3);
            node.Mesh = engine::render::MakeMesh(std::move(mesh));
        }
        asset->Nodes.push_back(std::move(node));
    }
    return asset;
}

// A magenta box: plainly not part of the game's look, so a missing model is noticed.
std::shared_ptr<ModelAsset> Placeholder(const std::string& path) {
    ModelDesc desc;
    desc.Name = path;
    desc.ShadowRadius = 0.35f;
    ModelNodeDesc node;
    node.Name = "Placeholder";
    ModelPartDesc part;
    part.Primitive.Shape = PrimitiveShape::Box;
    part.Primitive.Size = {0.5f, 0.5f, 0.5f};
    part.Primitive.Color = {1.0f, 0.0f, 1.0f, 1.0f};
    // Half the box's height, so it stands on the ground from y = 0 to 0.5.
    part.Position = {0.0f, 0.25f, 0.0f};
    node.Parts.push_back(part);
    desc.Nodes.push_back(node);
    // The placeholder goes through the same Build as a real model, so code that places models
    // needs no special case for it.
    auto asset = Build(desc, path);
    asset->Placeholder = true;
    return asset;
}

// Mutex guards Models. Placeholders are stored as well, so a failed path is not tried again until
// Clear.
struct Library {
    std::mutex Mutex;
    std::map<std::string, std::shared_ptr<const ModelAsset>> Models;
};

Library& TheLibrary() {
    static Library* library = new Library;  // meshes outlive every static renderer
    return *library;
}

engine::GameObject* BuildNodes(const ModelAsset& asset, engine::GameObject& pivot) {
    std::vector<engine::GameObject*> made;
    made.reserve(asset.Nodes.size());
    for (const ModelAsset::Node& node : asset.Nodes) {
        // Build gives a parent a lower index than its child, so made already holds it. For this,
        // made must stay parallel to asset.Nodes.
        engine::GameObject* parent = node.Parent >= 0 ? made[node.Parent] : &pivot;
        engine::GameObject* go = engine::GameObject::Create(node.Name, parent);
        engine::Transform& t = go->GetTransform();
        t.SetLocalPosition(node.Position);
        t.SetLocalRotation(node.Rotation);
        t.SetLocalScale(node.Scale);
        if (node.Mesh) {
            auto* r = go->AddComponent<engine::render::MeshRenderer>();
            r->Mesh = node.Mesh;
            r->Mat = node.Mat;
        }
        // The layer is copied from the pivot, so callers set the pivot's layer before calling.
        go->SetLayer(pivot.Layer());
        made.push_back(go);
    }
    return &pivot;
}

}  // namespace

std::shared_ptr<const ModelAsset> ModelLibrary::Get(const std::string& path) {
    Library& lib = TheLibrary();
    // Held through loading and meshing, so two callers asking for a new path at once build it only
    // once. The mutex is not recursive: nothing that runs below may call Get or Clear.
    std::lock_guard lock(lib.Mutex);
    if (const auto it = lib.Models.find(path); it != lib.Models.end()) {
        return it->second;
    }
    std::shared_ptr<const ModelAsset> asset;
    // A path that does not resolve gives an empty optional without calling LoadText.
    const auto text = engine::Resources::Resolve(path).empty() ? std::optional<std::string>{}
                                                               : engine::Resources::LoadText(path);
    if (!text) {
        engine::Log().error("model {} has no description under assets/; showing a placeholder",
                            path);
        asset = Placeholder(path);
    } else {
        std::vector<std::string> errors;
        // The last argument turns exceptions off; malformed text comes back as a discarded value,
        // tested below.
        const auto values = nlohmann::json::parse(*text, nullptr, false);
        std::optional<ModelDesc> desc;
        if (values.is_discarded()) {
            engine::Log().error("model {} is not valid JSON; showing a placeholder", path);
        } else {
            desc = ParseModelDesc(values, path, errors);
            // Errors do not have to mean failure: a description that lost some nodes is still
            // built from the rest. The placeholder suffix is added only when nothing usable was
            // left.
            for (const std::string& e : errors) {
                engine::Log().error("model {}{}", e, desc ? "" : "; showing a placeholder");
            }
        }
        asset = desc ? Build(*desc, path) : Placeholder(path);
    }
    lib.Models[path] = asset;
    return asset;
}

// Callers that hold an asset keep it alive through their shared pointer; the next Get reads the
// files again. The blob shadow mesh is kept apart and stays.
void ModelLibrary::Clear() {
    Library& lib = TheLibrary();
    std::lock_guard lock(lib.Mutex);
    lib.Models.clear();
}

engine::GameObject* ModelLibrary::Instantiate(const std::string& path, engine::GameObject* parent) {
    engine::GameObject* root = engine::GameObject::Create(path, parent);
    if (parent != nullptr) {
        // Done before the children are made, since the pivot and the shadow copy their layer from
        // the root.
        root->SetLayer(parent->Layer());
    }
    const auto asset = Get(path);
    engine::GameObject* pivot = engine::GameObject::Create(PivotName, root);
    pivot->SetLayer(root->Layer());
    BuildNodes(*asset, *pivot);
    if (asset->ShadowRadius > 0.0f) {
        AddBlobShadow(*root, asset->ShadowRadius);
    }
    return root;
}

void ModelLibrary::Dress(engine::GameObject& object, const std::string& path) {
    const auto asset = Get(path);
    // Exact comparison works because untouched defaults arrive unchanged: zero degrees gives
    // exactly the identity quaternion. Any offset, turn or scale needs an object of its own, as
    // the transform of `object` belongs to the caller, and a shadow needs a child too.
    const bool plain = asset->Nodes.size() == 1 && asset->ShadowRadius <= 0.0f &&
                       asset->Nodes[0].Position == glm::vec3(0.0f) &&
                       asset->Nodes[0].Rotation == glm::quat(1.0f, 0.0f, 0.0f, 0.0f) &&
                       asset->Nodes[0].Scale == glm::vec3(1.0f);
    if (plain) {
        if (asset->Nodes[0].Mesh) {
            auto* r = object.AddComponent<engine::render::MeshRenderer>();
            r->Mesh = asset->Nodes[0].Mesh;
            r->Mat = asset->Nodes[0].Mat;
        }
        return;
    }
    engine::GameObject* pivot = engine::GameObject::Create(PivotName, &object);
    pivot->SetLayer(object.Layer());
    BuildNodes(*asset, *pivot);
    if (asset->ShadowRadius > 0.0f) {
        AddBlobShadow(object, asset->ShadowRadius);
    }
}

const engine::render::MeshHandle& ModelLibrary::BlobShadowMesh() {
    // Built on the first call and never freed, so the returned reference stays valid for the whole
    // run.
    static const engine::render::MeshHandle* mesh = [] {
        // Dark in the middle, fading to nothing at the rim through the vertex alpha.
        MeshData data;
        constexpr int kAround = 12;
        engine::render::Vertex center;
        center.Color = {0.0f, 0.0f, 0.0f, 0.55f};
        data.Vertices.push_back(center);
        for (int ring = 1; ring <= 2; ++ring) {
            const float radius = ring == 1 ? 0.6f : 1.0f;
            const float alpha = ring == 1 ? 0.42f : 0.0f;
            for (int i = 0; i < kAround; ++i) {
                const float a = 6.2831853f * static_cast<float>(i) / kAround;
                engine::render::Vertex v;
                v.Position = {std::cos(a) * radius, 0.0f, std::sin(a) * radius};
                v.Color = {0.0f, 0.0f, 0.0f, alpha};
                data.Vertices.push_back(v);
            }
        }
        for (std::uint32_t i = 0; i < kAround; ++i) {
            const std::uint32_t a = 1 + i;
            // Vertex 0 is the centre, 1 to 12 the inner ring and 13 to 24 the rim. The remainder
            // closes the circle: for i = 11, a is 12 and b goes back to 1.
            const std::uint32_t b = 1 + (i + 1) % kAround;
            data.Indices.insert(data.Indices.end(), {0u, b, a});
            // Adding kAround steps from the inner ring to the rim, so i = 0 joins 1, 2, 14 and 13
            // with two triangles.
            data.Indices.insert(data.Indices.end(),
                                {a, b, b + kAround, a, b + kAround, a + kAround});
        }
        return new engine::render::MeshHandle(engine::render::MakeMesh(std::move(data)));
    }();
    return *mesh;
}

Material ModelLibrary::BlobShadowMaterial() {
    Material m;
    m.Shade = engine::render::Shading::Unlit;
    m.BlendMode = engine::render::Blend::Alpha;
    m.DepthWrite = false;
    // The disc shows whichever way its triangles wind.
    m.CullBackFaces = false;
    return m;
}

engine::GameObject* ModelLibrary::AddBlobShadow(engine::GameObject& parent, float radius) {
    engine::GameObject* shadow = engine::GameObject::Create(ShadowName, &parent);
    shadow->SetLayer(parent.Layer());
    // Bodies resting on the physics ground sit a few hundredths into it (contact slop), so the
    // disc is lifted clear of that; seen from above, the lift does not show.
    shadow->GetTransform().SetLocalPosition({0.0f, 0.05f, 0.0f});
    // The mesh has radius 1, so the scale is the radius itself, in the parent's units.
    shadow->GetTransform().SetLocalScale({radius, 1.0f, radius});
    auto* r = shadow->AddComponent<engine::render::MeshRenderer>();
    r->Mesh = BlobShadowMesh();
    r->Mat = BlobShadowMaterial();
    return shadow;
}

void RegisterModelTemplate(const std::string& path) {
    engine::TemplateRegistry& registry = engine::Engine::Get().Templates();
    // The first registration of a name stays. Nothing is loaded here: a missing model is reported
    // when the template is first built.
    if (path.empty() || registry.Find(path) != nullptr) {
        return;
    }
    auto tpl = std::make_shared<engine::Template>();
    tpl->Name = path;
    // The path is captured by value because the template outlives the caller's string.
    tpl->Build = [path](const engine::Template&) {
        engine::GameObject* root = ModelLibrary::Instantiate(path);
        // Whoever puts the model on gives the animator its controller.
        root->AddComponent<engine::anim::Animator>()->CullRadius =
            ModelLibrary::Get(path)->CullRadius;
        return root;
    };
    registry.Register(tpl);
}

}  // namespace game
