// The trusted clock's scene object: a component on "NTPMgr", kept across scene loads, that
// steps the heartbeat every frame and releases the clock when the object goes away.
#pragma once

#include <functional>
#include <string>

#include "engine/scene/Component.h"

namespace game {

class NTPMgrComponent : public engine::Component {
public:
    static constexpr const char* ObjectName = "NTPMgr";

    void Update() override;
    void OnDestroy() override;
};

// Gives the process-wide clock its scene object when an engine runs; nothing otherwise.
void AttachNTPMgrObject();

// Boot creator for the "NTPMgr" service (see ReplaceBootService): touches the instance.
std::function<std::string()> NTPMgrBootService();

}  // namespace game
