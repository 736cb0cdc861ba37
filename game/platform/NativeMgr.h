// Device feedback settings: vibration and screen shake switches, kept in the preference store.
// Vibration itself has no effect on the desktop.
#pragma once

#include <string>

#include "engine/core/Handle.h"
#include "engine/scene/Component.h"

namespace game {

class NativeMgr : public engine::Component {
public:
    static constexpr const char* kObjectName = "NativeMgr";
    static constexpr const char* VibrateKey = "S_VibrateOpenFlag";
    static constexpr const char* ShakeKey = "S_ShakeOpenFlag";

    static NativeMgr& Instance();
    static NativeMgr* Existing();

    static int S_VibrateOpenFlag;  // 1 = on
    static int S_ShakeOpenFlag;

    void SetVibrateFlag(int flag);
    void SetShakeFlag(int flag);
    void DoVibrate() {}
    void DoVibrate(float /*intensity*/, float /*sharpness*/) {}

    void Awake() override;
    void OnDestroy() override;

private:
    static engine::Handle<NativeMgr> _instance;
};

std::string CreateNativeMgrService();

}  // namespace game
