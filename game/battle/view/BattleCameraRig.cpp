// Battle camera rig: the master's drawn position plus the follow offset, looking at the master.
#include "game/battle/view/BattleCameraRig.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "game/battle/view/CameraRoot.h"
#include "game/battle/world/DigPlayer.h"

namespace game {

// Creates the main camera under the follow rig's object and places it for the frame being drawn.
// Attach copies the lens settings once, so later changes to the root's Settings do not reach this
// camera. PlaceCameras reads the master and the animated offset from the root on each call, and
// does nothing once the root is gone.
BattleCameraRig* BattleCameraRig::Attach(CameraRoot& root) {
    engine::GameObject* go = engine::GameObject::Create("MainCamera", &root.GetGameObject());
    auto* camera = go->AddComponent<engine::render::Camera>();
    camera->Main = true;
    camera->FieldOfViewDeg = root.Settings.FieldOfViewDeg;
    camera->NearClip = root.Settings.NearClip;
    camera->FarClip = root.Settings.FarClip;
    auto* rig = go->AddComponent<BattleCameraRig>();
    rig->Root = &root;
    return rig;
}

void BattleCameraRig::PlaceCameras(const engine::render::FrameView& frame) {
    const CameraRoot* root = Root.Get();
    if (root == nullptr) {
        return;
    }
    const DigPlayer* master = root->Master.Get();
    // The drawn position, blended by the frame's Alpha, keeps the camera in step with the visible
    // master between physics poses. Without a master it follows the origin.
    const glm::vec3 followed =
        master != nullptr ? engine::render::DrawnPosition(master->GetTransform(), frame.Alpha)
                          : glm::vec3(0.0f);
    const glm::vec3 eye = followed + root->FollowOffset();
    glm::vec3 dir = followed - eye;
    // A zero offset leaves no direction to normalize, so look along +z instead of producing NaN.
    if (glm::length(dir) < 1e-6f) {
        dir = glm::vec3(0.0f, 0.0f, 1.0f);
    }
    engine::Transform& t = GetTransform();
    t.SetPosition(eye);
    t.SetRotation(glm::quatLookAtLH(glm::normalize(dir), glm::vec3(0.0f, 1.0f, 0.0f)));
    if (auto* camera = GetGameObject().GetComponent<engine::render::Camera>()) {
        camera->ClearColor = glm::vec4(0.8f, 0.9f, 1.0f, 1.0f);
    }
}

}  // namespace game
