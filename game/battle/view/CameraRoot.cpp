// Follow camera: level-driven offset animation and the view used by the on-screen test.
#include "game/battle/view/CameraRoot.h"

#include "game/battle/view/BattleCameraRig.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "game/battle/world/DigPlayer.h"

namespace game {

void CameraRoot::Awake() {
    _instance = this;
}

void CameraRoot::Start() {
    // Settings are authored after the component is added, so the first offset is taken here.
    _animation = CameraOffsetAnimation(OffsetForLevel(Settings, 0));
    if (DigPlayer* master = Master.Get()) {
        const engine::Handle<CameraRoot> self(this);
        master->OnLvChangedHandler = [self](int lv) {
            if (CameraRoot* camera = self.Get()) {
                camera->OnMasterLvChanged(lv);
            }
        };
    }
    Follow();
    BattleCameraRig::Attach(*this);
}

void CameraRoot::OnMasterLvChanged(int curLv) {
    _animation.Start(OffsetForLevel(Settings, curLv), Settings.AniLerpTime);
    Follow();
}

void CameraRoot::LateUpdate() {
    _animation.Tick(engine::Time::DeltaTime());
    Follow();
}

void CameraRoot::Follow() {
    const DigPlayer* master = Master.Get();
    const glm::vec3 target =
        master != nullptr ? master->GetTransform().Position() : glm::vec3(0.0f);
    _view.Frame(Settings, target, _animation.Offset());
    GetTransform().SetPosition(_view.Position());
}

void CameraRoot::OnDestroy() {
    if (_instance == this) {
        _instance = nullptr;
    }
}

}  // namespace game
