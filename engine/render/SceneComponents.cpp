// Scene components: registration while enabled, camera matrices and projection, drawn poses.
#include "engine/render/SceneComponents.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/render/SceneRegistry.h"
#include "engine/scene/GameObject.h"

namespace engine::render {

// Keeps lists of enabled scene components by id and builds the matrices that drawing needs.
// Components join the current registry in OnEnable and leave it in OnDisable; Current puts an
// empty registry in place when the engine's serial changes, so entries do not carry over to
// another engine. Mesh renderers remember their slot for quick removal, while the other kinds are
// searched for. Camera code picks from the camera list, builds view and projection, and projects
// points through them. Drawn poses prefer physics over the transform.
SceneRegistry& SceneRegistry::Current() {
    static SceneRegistry registry;
    const Engine* engine = Engine::Current();
    const std::uint64_t serial = engine != nullptr ? engine->Serial() : 0;
    if (registry.EngineSerial != serial) {
        registry = SceneRegistry{};
        registry.EngineSerial = serial;
    }
    return registry;
}

void SceneRegistry::AddRenderer(MeshRenderer& renderer) {
    // A remembered slot counts only if it is in range and still holds this id, because the
    // registry may have been replaced since. A repeated call therefore adds no duplicate.
    if (renderer._slot >= 0 && renderer._slot < static_cast<int>(Renderers.size()) &&
        Renderers[renderer._slot] == renderer.Id()) {
        return;
    }
    renderer._slot = static_cast<int>(Renderers.size());
    Renderers.push_back(renderer.Id());
}

void SceneRegistry::RemoveRenderer(MeshRenderer& renderer) {
    const int slot = renderer._slot;
    // Cleared before the checks, so a stale slot is forgotten even when nothing is removed.
    renderer._slot = -1;
    if (slot < 0 || slot >= static_cast<int>(Renderers.size()) ||
        Renderers[slot] != renderer.Id()) {
        return;
    }
    // The last entry fills the gap, which avoids shifting but changes the order: removing slot 1
    // from A, B, C, D leaves A, D, C.
    Renderers[slot] = Renderers.back();
    Renderers.pop_back();
    // False when the removed entry was itself the last, as nothing moved then. Otherwise the moved
    // renderer must learn its new slot, or its own removal would miss. The cast relies on this
    // list holding only ids added by AddRenderer.
    if (slot < static_cast<int>(Renderers.size())) {
        if (auto* moved = static_cast<MeshRenderer*>(ResolveComponent(Renderers[slot]))) {
            moved->_slot = slot;
        }
    }
}

// Appends only if absent, by linear search. Registration order is kept, and MainCamera's choice
// depends on it.
void SceneRegistry::Add(std::vector<ComponentId>& list, ComponentId id) {
    if (std::find(list.begin(), list.end(), id) == list.end()) {
        list.push_back(id);
    }
}

void SceneRegistry::Remove(std::vector<ComponentId>& list, ComponentId id) {
    // Removes by value and keeps the order of the rest; an absent id changes nothing.
    std::erase(list, id);
}

void MeshRenderer::OnEnable() {
    SceneRegistry::Current().AddRenderer(*this);
}

void MeshRenderer::OnDisable() {
    SceneRegistry::Current().RemoveRenderer(*this);
}

void Camera::OnEnable() {
    SceneRegistry::Add(SceneRegistry::Current().Cameras, Id());
}

void Camera::OnDisable() {
    SceneRegistry::Remove(SceneRegistry::Current().Cameras, Id());
}

void SceneLighting::OnEnable() {
    SceneRegistry::Add(SceneRegistry::Current().Lights, Id());
}

void SceneLighting::OnDisable() {
    SceneRegistry::Remove(SceneRegistry::Current().Lights, Id());
}

void SceneDrawer::OnEnable() {
    SceneRegistry::Add(SceneRegistry::Current().Drawers, Id());
}

void SceneDrawer::OnDisable() {
    SceneRegistry::Remove(SceneRegistry::Current().Drawers, Id());
}

// The first usable camera flagged Main wins; failing that, the first usable one in registration
// order, or null. A camera with a Target is passed over even when flagged Main.
Camera* Camera::MainCamera() {
    Camera* first = nullptr;
    for (ComponentId id : SceneRegistry::Current().Cameras) {
        auto* camera = static_cast<Camera*>(ResolveComponent(id));
        if (camera == nullptr || camera->Target || !camera->IsActiveAndEnabled()) {
            continue;
        }
        if (camera->Main) {
            return camera;
        }
        if (first == nullptr) {
            first = camera;
        }
    }
    return first;
}

CameraState Camera::StateFor(int width, int height) const {
    const Transform& t = GetTransform();
    CameraState state;
    state.Position = t.Position();
    const glm::quat rotation = t.Rotation();
    const glm::vec3 forward = rotation * glm::vec3(0.0f, 0.0f, 1.0f);
    const glm::vec3 up = rotation * glm::vec3(0.0f, 1.0f, 0.0f);
    // The engine's world is laid out with x to the right of a view along +z (objects' Right
    // is +x): mirror x so that right stays right on screen (the renderer keeps front faces).
    state.View = glm::scale(glm::mat4(1.0f), glm::vec3(-1.0f, 1.0f, 1.0f)) *
                 glm::lookAt(state.Position, state.Position + forward, up);
    // A target without area gets aspect 1, which avoids dividing by zero.
    const float aspect =
        width > 0 && height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
    // The near plane stays above zero and the far plane at least twice as distant, so the depth
    // range cannot collapse. Clips of 0 and 0 become 0.0001 and 0.0002.
    const float nearClip = std::max(NearClip, 1e-4f);
    const float farClip = std::max(FarClip, nearClip * 2.0f);
    if (Orthographic) {
        // The size is half the visible height: 5 at aspect 2 shows 5 units up and down and 10 to
        // each side.
        const float half = OrthographicSize > 0.0f ? OrthographicSize : 1.0f;
        state.Projection =
            glm::ortho(-half * aspect, half * aspect, -half, half, nearClip, farClip);
    } else {
        // The clamp keeps the tangent of the half angle away from zero and from infinity.
        state.Projection = glm::perspective(glm::radians(std::clamp(FieldOfViewDeg, 1.0f, 179.0f)),
                                            aspect, nearClip, farClip);
    }
    return state;
}

// Returns pixels with y down, and clip w as z. In perspective that is the depth along the view
// direction, negative behind the camera; in orthographic it is 1. Clip x = y = 0.5 with w = 1 on
// 800x600 lands at (600, 150).
glm::vec3 Camera::WorldToScreen(const glm::vec3& world, int width, int height) const {
    const CameraState s = StateFor(width, height);
    const glm::vec4 clip = s.Projection * s.View * glm::vec4(world, 1.0f);
    // A perspective point level with the camera has w = 0 and no screen position; zeros avoid the
    // division.
    if (clip.w == 0.0f) {
        return {0.0f, 0.0f, 0.0f};
    }
    const float x = (clip.x / clip.w + 1.0f) * 0.5f * static_cast<float>(width);
    const float y = (1.0f - clip.y / clip.w) * 0.5f * static_cast<float>(height);
    return {x, y, clip.w};
}

// The physics pose supplies only position and rotation, so scale still comes from the transform
// and is applied first. Both locals start uninitialised and are read only after DrawnPose returns
// true.
glm::mat4 DrawnWorldMatrix(const Transform& transform, float alpha) {
    glm::vec3 position;
    glm::quat rotation;
    const PhysicsSystem* physics = PhysicsSystem::Current();
    if (physics != nullptr &&
        physics->DrawnPose(transform.GetGameObject(), alpha, position, rotation)) {
        return glm::translate(glm::mat4(1.0f), position) * glm::mat4_cast(rotation) *
               glm::scale(glm::mat4(1.0f), transform.LossyScale());
    }
    return transform.LocalToWorldMatrix();
}

glm::vec3 DrawnPosition(const Transform& transform, float alpha) {
    // The fourth column of the matrix is its translation.
    return glm::vec3(DrawnWorldMatrix(transform, alpha)[3]);
}

}  // namespace engine::render
