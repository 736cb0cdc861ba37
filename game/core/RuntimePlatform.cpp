// The platform setting; Linux player unless a test or a profile chooses another.
#include "game/core/RuntimePlatform.h"

namespace game {

namespace {
RuntimePlatform& Current() {
    static RuntimePlatform platform = RuntimePlatform::LinuxPlayer;
    return platform;
}
}  // namespace

RuntimePlatform GetRuntimePlatform() {
    return Current();
}

void SetRuntimePlatform(RuntimePlatform platform) {
    Current() = platform;
}

}  // namespace game
