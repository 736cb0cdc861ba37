// What a rewarded ad pays for: a skin or map unlocked for good or tried for one battle. Kept
// as the record "PendingAdReward" from the network's grant until the pay-out is saved, so a
// process that dies in between pays it at the next start instead of losing it.
#pragma once

#include <cstdint>

#include "game/core/SaveRecord.h"

namespace game {

enum class AdRewardKind : int32_t {
    UnlockSkin = 0,
    UnlockMap = 1,
    TrySkin = 2,
    TryMap = 3,
};

struct AdReward {
    int32_t Kind = 0;  // AdRewardKind
    int32_t Id = -1;

    static constexpr const char* StorageKey = "PendingAdReward";
    static AdReward Of(AdRewardKind kind, int32_t id) { return {static_cast<int32_t>(kind), id}; }
};
VALDRIX_SAVE_RECORD(AdReward, Kind, Id)

}  // namespace game
