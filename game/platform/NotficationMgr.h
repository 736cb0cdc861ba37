// Local notifications: the desktop has none, so this stand-in answers as the phone service
// would when nothing needs doing.
#pragma once

#include <string>

#include "engine/core/Handle.h"
#include "engine/scene/Component.h"

namespace game {

class NotficationMgr : public engine::Component {
public:
    static constexpr const char* kObjectName = "NotficationMgr";

    static NotficationMgr& Instance();
    bool Initialize() { return true; }
    // Nothing is scheduled on the desktop.
    void Push(int /*groupId*/, const std::string& /*title*/, const std::string& /*msg*/,
              int /*time*/) {}
    void ClearPush() {}

    void OnDestroy() override;

private:
    static engine::Handle<NotficationMgr> _instance;
};

std::string CreateNotficationMgrService();

}  // namespace game
