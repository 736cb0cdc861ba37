// The outcome of one ad showing as the game sees it, and the kinds of ad it can ask for.
#pragma once

#include <any>
#include <functional>
#include <string>

namespace game {

enum class AdType : int {
    None = 0,
    Interstitial = 1,
    RewardVideo = 2,
    Banner = 3,
};

// Created once per outcome and handed to the requester.
struct AdSessionResult {
    game::AdType AdType = game::AdType::None;
    std::string PId;  // placement id of the showing; the game's flows leave it empty
    bool IsError = false;
    // The player watched long enough for the network to grant the reward.
    bool IsRewardEfftive = false;
    std::any Tag;  // the requester's own tag, untouched
};

using AdSessionDelegate = std::function<void(const AdSessionResult&)>;

}  // namespace game
