// Vibration and shake switches.
#include "game/platform/NativeMgr.h"

#include "engine/core/Engine.h"
#include "engine/prefs/PrefStore.h"
#include "engine/scene/GameObject.h"
#include "game/core/KeptService.h"
#include "game/core/SaveSys.h"

namespace game {

// Holds the vibration and shake switches as static ints, so they can be read without touching the
// service object. Both start at 1 until Awake loads the stored values, where a missing key also
// counts as 1. A setter changes the static first and then hands the value to Store.
int NativeMgr::S_VibrateOpenFlag = 1;
int NativeMgr::S_ShakeOpenFlag = 1;
engine::Handle<NativeMgr> NativeMgr::_instance;

namespace {

void Store(const char* key, int flag) {
    // Nothing is written back once the account is being deleted.
    if (SaveSys::Instance().HasDeletedAll()) {
        return;
    }
    auto& prefs = engine::PrefStore::Default();
    prefs.SetInt(key, flag);
    prefs.Save();
}

}  // namespace

NativeMgr& NativeMgr::Instance() {
    return KeptService(_instance, kObjectName);
}

NativeMgr* NativeMgr::Existing() {
    return _instance.Get();
}

void NativeMgr::Awake() {
    _instance = this;
    const auto& prefs = engine::PrefStore::Default();
    S_VibrateOpenFlag = prefs.GetInt(VibrateKey, 1);
    S_ShakeOpenFlag = prefs.GetInt(ShakeKey, 1);
}

void NativeMgr::OnDestroy() {
    ForgetKeptService(_instance, this);
}

// The new value applies in memory even when Store skips the write.
void NativeMgr::SetVibrateFlag(int flag) {
    S_VibrateOpenFlag = flag;
    Store(VibrateKey, flag);
}

void NativeMgr::SetShakeFlag(int flag) {
    S_ShakeOpenFlag = flag;
    Store(ShakeKey, flag);
}

std::string CreateNativeMgrService() {
    return NativeMgr::Instance().GetGameObject().Name();
}

}  // namespace game
