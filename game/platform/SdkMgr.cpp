// Analytics start-up and event forwarding.
#include "game/platform/SdkMgr.h"

#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "game/core/GUtil.h"
#include "game/core/KeptService.h"

namespace game {

// Runs the analytics bridge as a component on a kept object. Awake registers the instance and
// copies the channel from the build settings into the bridge, Start initialises the bridge and
// then replaces the placeholder user id, and the event methods pass their arguments on to it. The
// channel is static and can be read without an instance, while the user id belongs to the
// component.
std::string SdkMgr::channel = "Taptap";
engine::Handle<SdkMgr> SdkMgr::_instance;

SdkMgr& SdkMgr::Instance() {
    return KeptService(_instance, kObjectName);
}

SdkMgr* SdkMgr::Existing() {
    return _instance.Get();
}

void SdkMgr::Awake() {
    _instance = this;
    const auto config = GUtil::GetBuildConfig();
    channel = config && config->Channel ? *config->Channel : std::string("null");
    _gaBridge.Channel = channel;
    _gaBridge.UserId = userId;
}

void SdkMgr::Start() {
    _gaBridge.InitGASdk();
    _gaBridge.SetGALogEnable(false);
    userId = GABridge::GetUserId();
    // Awake gave the bridge the placeholder "1", so the real id has to be handed over again.
    _gaBridge.UserId = userId;
    // The id identifies the device: only its last characters reach the log.
    engine::Log().info("测试唯一设备号;{}", MaskedId(userId));
}

void SdkMgr::OnDestroy() {
    ForgetKeptService(_instance, this);
}

void SdkMgr::GAEvent(const std::string& eId, const std::string& eLabel) {
    _gaBridge.SendEvent(eId, eLabel);
}

// The map is taken by value: the two keys go into a copy and replace entries of the same name.
void SdkMgr::GAEvent(const std::string& eId, std::optional<Attributes> dic) {
    if (!dic) {
        return;
    }
    (*dic)["Channel"] = channel;
    (*dic)["User_Id"] = userId;
    _gaBridge.SendEvent(eId, *dic);
}

void SdkMgr::GAPage(const std::string& pName, int flag) {
    _gaBridge.SendPageEvent(pName, flag);
}

std::string CreateSdkMgrService() {
    return SdkMgr::Instance().GetGameObject().Name();
}

}  // namespace game
