// The battle's follow camera: pulls back and up as the master grows, follows the master every
// frame and answers whether a world point is on screen (headless runs compute the same view
// without a window).
#pragma once

#include "engine/core/Handle.h"
#include "engine/scene/Component.h"
#include "game/battle/view/CameraView.h"

namespace game {

class DigPlayer;

class CameraRoot : public engine::Component {
public:
    static CameraRoot* Instance() { return _instance; }

    CameraSettings Settings;  // authored: offsets by level, lerp time, lens
    engine::Handle<DigPlayer> Master;

    void OnMasterLvChanged(int curLv);
    const CameraView& View() const { return _view; }
    const glm::vec3& FollowOffset() const { return _animation.Offset(); }

    void Awake() override;
    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    void Follow();

    static inline CameraRoot* _instance = nullptr;
    CameraOffsetAnimation _animation;
    CameraView _view;
};

}  // namespace game
