// Ad counters stop writing once the save store was wiped.
#include "game/ads/AdCounters.h"

#include "game/core/SaveSys.h"

namespace game {

bool AdCountersMayWrite() {
    return !SaveSys::Instance().HasDeletedAll();
}

}  // namespace game
