// Common table JSON reading.
#include "game/config/CommonCfg.h"

#include "game/config/CfgReader.h"

namespace game {

// A Field call leaves its member untouched when the key is absent, so the header's initial values
// serve as defaults.
void CommonCfg::Read(CfgReader& r) {
    r.Field("MasterInitName", MasterInitName);
    r.Field("MasterNameMaxLength", MasterNameMaxLength);
    r.Field("DefaultUnlockedSkinId", DefaultUnlockedSkinId);
    r.Field("DefaultUnlockedMapId", DefaultUnlockedMapId);
}

}  // namespace game
