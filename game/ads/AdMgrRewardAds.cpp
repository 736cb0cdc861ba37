// Rewarded videos for progress, through the ad manager.
#include "game/ads/AdMgrRewardAds.h"

#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "game/ads/AdMgr.h"

namespace game {

void AdMgrRewardAds::ShowRewardVideo(const std::string& placement, const std::string& name,
                                     std::function<void(bool)> done) {
    if (engine::Engine::Current() == nullptr) {
        engine::Log().error("AdMgr: no engine runs; the rewarded video is refused");
        if (done) {
            done(false);
        }
        return;
    }
    AdMgr::Instance().ShowAd(
        AdType::RewardVideo, placement,
        [done = std::move(done)](const AdSessionResult& result) {
            if (done) {
                done(result.IsRewardEfftive);
            }
        },
        name);
}

std::string CreateAdMgrService() {
    return AdMgr::Instance().GetGameObject().Name();
}

}  // namespace game
