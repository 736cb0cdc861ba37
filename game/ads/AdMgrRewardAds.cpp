// Rewarded videos for progress, through the ad manager.
#include "game/ads/AdMgrRewardAds.h"

#include <memory>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "game/ads/AdMgr.h"
#include "game/ads/TopOnSdk.h"

namespace game {

void AdMgrRewardAds::ShowRewardVideo(const std::string& placement, const std::string& name,
                                     std::function<void(bool)> done,
                                     std::function<void()> granted) {
    if (engine::Engine::Current() == nullptr) {
        engine::Log().error("AdMgr: no engine runs; the rewarded video is refused");
        if (done) {
            done(false);
        }
        return;
    }
    AdMgr& mgr = AdMgr::Instance();
    // The grant is heard only while this request's showing is pending: the token is dropped
    // with its result.
    auto token = std::make_shared<char>();
    if (granted) {
        TopOnSdk::Instance().RewardGrantedEvent.Add(token.get(), std::move(granted));
    }
    mgr.ShowAd(
        AdType::RewardVideo, placement,
        [done = std::move(done), token](const AdSessionResult& result) {
            if (TopOnSdk* sdk = TopOnSdk::Existing()) {
                sdk->RewardGrantedEvent.Remove(token.get());
            }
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
