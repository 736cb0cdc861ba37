// Runtime permissions. A desktop program has none to ask for: the requests are recorded in the
// log on the phone profiles and do nothing else.
#pragma once

#include "engine/scene/Component.h"

namespace game {

class PermissionSdk : public engine::Component {
public:
    static constexpr const char* ObjectName = "PermissionSdk";

    // The component on its kept-across-loads object "PermissionSdk", created on first access.
    static PermissionSdk& Instance();
    // Asks for storage read and write access on the Android profile.
    static void RequestAndroidPermissions();
    // Nothing to ask for here; the boot scene calls it when it is created.
    void RequestPermissions() {}
};

}  // namespace game
