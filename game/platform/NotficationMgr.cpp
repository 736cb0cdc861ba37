// Notification stand-in.
#include "game/platform/NotficationMgr.h"

#include "engine/core/Engine.h"
#include "engine/scene/GameObject.h"
#include "game/core/KeptService.h"

namespace game {

// Gives access to the one notification component through a shared handle, which goes to
// KeptService on access and to ForgetKeptService on destruction.
engine::Handle<NotficationMgr> NotficationMgr::_instance;

NotficationMgr& NotficationMgr::Instance() {
    return KeptService(_instance, kObjectName);
}

void NotficationMgr::OnDestroy() {
    ForgetKeptService(_instance, this);
}

std::string CreateNotficationMgrService() {
    NotficationMgr& mgr = NotficationMgr::Instance();
    // Initialize always returns true here, so its result is dropped.
    mgr.Initialize();
    return mgr.GetGameObject().Name();
}

}  // namespace game
