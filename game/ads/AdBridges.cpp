// Rewarded and interstitial bridges over the adapter.
#include "game/ads/AdBridges.h"

#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "game/ads/AdMgr.h"
#include "game/ads/TopOnSdk.h"

namespace game {

// One slot for each ad kind, so every bridge of a kind sits on the same object. It is a handle
// because the object can be destroyed while the slot still names it; SharedObject then finds null
// and makes a new one.
engine::Handle<engine::GameObject> RVAdBridge::S_Go;
engine::Handle<engine::GameObject> INAdBridge::S_Go;

namespace {

engine::GameObject& SharedObject(engine::Handle<engine::GameObject>& slot, const char* name) {
    if (engine::GameObject* live = slot.Get()) {
        return *live;
    }
    engine::GameObject* object = engine::GameObject::Create(name);
    engine::DontDestroyOnLoad(object);
    slot = object;
    return *object;
}

// IsRewardEfftive stays false whatever isError is, so neither the "not ready" nor the refused
// answer pays out; only IsError tells them apart.
AdSessionResult RewardVideoResult(bool isError) {
    AdSessionResult result;
    result.AdType = AdType::RewardVideo;
    result.IsError = isError;
    return result;
}

}  // namespace

RVAdBridge* RVAdBridge::CreateBridge() {
    return SharedObject(S_Go, kObjectName).AddComponent<RVAdBridge>();
}

bool RVAdBridge::ShowAd(const std::string& /*adPId*/, AdSessionDelegate handler, std::any tag,
                        const std::string& name) {
    engine::Log().info("------------------------------AD ShowAd 2-------------------------------");
    engine::Log().info("------------------------------AD ShowAd 3-------------------------------");
    if (!CheckAdIsOk()) {
        if (handler) {
            handler(RewardVideoResult(false));
        }
        return false;
    }
    // The handler is copied, not moved, because the refusal path below still needs it. It runs
    // before the count goes up, so inside it the counters do not yet include this showing.
    // Existing() is used so that a late result does not create a manager just to count.
    auto wrapper = [handler](const AdSessionResult& result) {
        if (handler) {
            handler(result);
        }
        if (AdMgr* mgr = AdMgr::Existing()) {
            mgr->AddUpTodayRVFinishedCnt();
        }
    };
    if (TopOnSdk::Instance().ShowRewordAd(name, std::move(wrapper), std::move(tag))) {
        return true;
    }
    // Refused (a showing is pending): this request's one answer, an error, at once.
    if (handler) {
        handler(RewardVideoResult(true));
    }
    return false;
}

bool RVAdBridge::CheckAdIsOk() const {
    return TopOnSdk::Instance().HaveVideo();
}

void RVAdBridge::LoadRewordAd() {
    TopOnSdk::Instance().LoadVideo();
}

// AdMgr's background loop repeats this, so a load that failed is simply tried again on a later
// step.
void RVAdBridge::DoWorkSession() {
    if (!CheckAdIsOk()) {
        LoadRewordAd();
    }
}

INAdBridge* INAdBridge::CreateBridge() {
    return SharedObject(S_Go, kObjectName).AddComponent<INAdBridge>();
}

// The slot is cleared at once, so the next CreateBridge makes a new object whether or not the old
// one is already gone.
void INAdBridge::DestroyBridge() {
    if (engine::GameObject* object = S_Go.Get()) {
        engine::Destroy(object);
    }
    S_Go = {};
}

bool INAdBridge::CheckAdIsOk() const {
    return TopOnSdk::Instance().HaveInterstitialAd();
}

// Placement, handler and tag are dropped and nothing is counted here; the returned bool is all the
// caller learns.
bool INAdBridge::ShowAd(const std::string& /*adPId*/, AdSessionDelegate /*handler*/,
                        std::any /*tag*/) {
    if (!CheckAdIsOk()) {
        return false;
    }
    TopOnSdk::Instance().ShowInterstitialAd();
    return true;
}

void INAdBridge::LoadInterstitialAd() {
    TopOnSdk::Instance().LoadInterstitialAd();
}

void INAdBridge::DoWorkSession() {
    if (!CheckAdIsOk()) {
        LoadInterstitialAd();
    }
}

}  // namespace game
