// Start scene stage: podium, ground disc, light and camera.
#include "game/battle/view/StageView.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/render/SceneComponents.h"
#include "engine/scene/GameObject.h"
#include "game/battle/view/Primitives.h"

namespace game {

namespace {

// Island, podium and rim go into one mesh, told apart by their vertex colours, so a single
// MeshRenderer draws them all. Size is the full height and primitives are centred, so lowering the
// podium by half of 0.22 brings its top to y = 0, the height of the stage origin.
engine::render::MeshHandle PodiumMesh() {
    engine::render::MeshData data;
    AppendFloatingIsland(9.0f, 0.4f, 3.2f, 14, {0.53f, 0.78f, 0.36f, 1.0f},
                         {0.47f, 0.34f, 0.25f, 1.0f}, data);
    PrimitiveDesc podium;
    podium.Shape = PrimitiveShape::Cylinder;
    podium.Size = {1.9f, 0.22f, 1.9f};
    podium.Segments = 24;
    podium.Top = 0.92f;
    podium.Color = {0.98f, 0.86f, 0.52f, 1.0f};
    AppendPrimitive(podium, glm::translate(glm::mat4(1.0f), {0.0f, -0.11f, 0.0f}), data);
    PrimitiveDesc rim = podium;
    rim.Shape = PrimitiveShape::Torus;
    rim.Size = {2.0f, 0.1f, 2.0f};
    rim.Radius = 0.06f;
    rim.Segments = 28;
    rim.Color = {0.95f, 0.62f, 0.25f, 1.0f};
    AppendPrimitive(rim, glm::translate(glm::mat4(1.0f), {0.0f, -0.03f, 0.0f}), data);
    return engine::render::MakeMesh(std::move(data));
}

}  // namespace

void BuildStageView(engine::GameObject& stage) {
    auto* podium = engine::GameObject::Create("Podium", &stage);
    podium->AddComponent<engine::render::MeshRenderer>()->Mesh = PodiumMesh();

    auto* light = stage.AddComponent<engine::render::SceneLighting>();
    // Normalized because the three components are chosen for direction alone; their length is
    // about 1.27.
    light->Light.SunDirection = glm::normalize(glm::vec3(-0.5f, -1.0f, -0.6f));
    light->Light.FogStart = 30.0f;
    // The fog ends at 90, well inside the camera's far clip of 200.
    light->Light.FogEnd = 90.0f;

    auto* cameraObject = engine::GameObject::Create("StageCamera", &stage);
    const glm::vec3 eye(1.1f, 1.45f, 3.6f);
    const glm::vec3 target(0.0f, 0.55f, 0.0f);
    cameraObject->GetTransform().SetLocalPosition(eye);
    // The look direction must be a unit vector and not parallel to the up vector. From this eye to
    // the target it runs about 3.9 units and points roughly 13 degrees downward.
    cameraObject->GetTransform().SetLocalRotation(
        glm::quatLookAtLH(glm::normalize(target - eye), glm::vec3(0.0f, 1.0f, 0.0f)));
    auto* camera = cameraObject->AddComponent<engine::render::Camera>();
    camera->Main = true;
    camera->FieldOfViewDeg = 40.0f;
    camera->NearClip = 0.1f;
    camera->FarClip = 200.0f;
    // Read from the light component so the background matches its horizon colour, which is why the
    // light is added before the camera.
    camera->ClearColor = light->Light.SkyHorizon;
}

}  // namespace game
