// Progress's rewarded videos through the ad manager: one showing per request, paid out when
// the network granted the reward.
#pragma once

#include <functional>
#include <string>

#include "game/progress/RewardAds.h"

namespace game {

class AdMgrRewardAds : public RewardAds {
public:
    // Without a running engine there is no ad service: `done(false)` at once.
    void ShowRewardVideo(const std::string& placement, const std::string& name,
                         std::function<void(bool isRewardEfftive)> done,
                         std::function<void()> granted) override;
};

// Boot creator of the "AdMgr" service.
std::string CreateAdMgrService();

}  // namespace game
