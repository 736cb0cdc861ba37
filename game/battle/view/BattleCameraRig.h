// The battle's drawn camera: follows the master where it is drawn (between its physics poses)
// at the follow rig's current offset, with a lens of the window's own shape. The on-screen test
// of the battle keeps using the rig's reference view, never this one.
#pragma once

#include "engine/core/Handle.h"
#include "engine/render/SceneComponents.h"

namespace game {

class CameraRoot;

class BattleCameraRig : public engine::render::SceneDrawer {
public:
    engine::Handle<CameraRoot> Root;

    // Adds the drawn camera under the follow rig's object.
    static BattleCameraRig* Attach(CameraRoot& root);

    void PlaceCameras(const engine::render::FrameView& frame) override;
};

}  // namespace game
