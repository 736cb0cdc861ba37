// Models by resource path ("Models/Skins/Miner", "Props/Oak"): each description is read and
// meshed once, and every instance shares those meshes, so diggers and trees of one kind draw
// instanced. A missing or broken description logs one line and shows a magenta placeholder.
#pragma once

#include <glm/gtc/quaternion.hpp>

#include <memory>
#include <string>
#include <vector>

#include "engine/render/MeshResource.h"
#include "engine/render/RenderTypes.h"

namespace engine {
class GameObject;
}

namespace game {

struct ModelAsset {
    struct Node {
        std::string Name;
        int Parent = -1;  // index into Nodes; -1: the pivot
        glm::vec3 Position{0.0f};
        glm::quat Rotation{1.0f, 0.0f, 0.0f, 0.0f};
        glm::vec3 Scale{1.0f};
        engine::render::MeshHandle Mesh;  // null for a node without parts
        engine::render::Material Mat;
    };
    std::string Path;
    std::vector<Node> Nodes;
    float ShadowRadius = 0.0f;
    float CullRadius = 1.5f;
    bool Placeholder = false;
    int TriangleCount = 0;
};

class ModelLibrary {
public:
    // Name of the node every model's animations move as a whole (tumbles, squashes).
    static constexpr const char* PivotName = "Pivot";
    static constexpr const char* ShadowName = "Shadow";

    static std::shared_ptr<const ModelAsset> Get(const std::string& path);
    // Forgets every loaded model (tests that swap the assets).
    static void Clear();

    // A new object tree named `path` under `parent`: a "Pivot" child carrying the model's nodes
    // and, when the model has one, a blob shadow beside the pivot (so a tumbling body's shadow
    // stays flat on the ground).
    static engine::GameObject* Instantiate(const std::string& path,
                                           engine::GameObject* parent = nullptr);
    // Shows the model on an existing object. A model of one plain node draws from the object
    // itself (thousands of track marks make no extra objects); others get a pivot as above.
    static void Dress(engine::GameObject& object, const std::string& path);

    // The soft dark disc under bodies; radius 1 before scaling.
    static const engine::render::MeshHandle& BlobShadowMesh();
    static engine::render::Material BlobShadowMaterial();
    // Adds a blob shadow of `radius` under `parent` (lifted a little over the ground).
    static engine::GameObject* AddBlobShadow(engine::GameObject& parent, float radius);
};

// Registers a template of that name whose instances are the model (for code that instantiates
// models by name, such as the skin collection). Does nothing when the name is taken.
void RegisterModelTemplate(const std::string& path);

}  // namespace game
