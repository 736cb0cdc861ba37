// The two ad kinds' bridges to the adapter: rewarded video (ready check, background loading,
// a showing with exactly one result) and interstitial. Each kind's components live on one
// shared kept-across-loads object.
#pragma once

#include <any>
#include <string>

#include "engine/core/Handle.h"
#include "engine/scene/Component.h"
#include "game/ads/AdTypes.h"

namespace engine {
class GameObject;
}

namespace game {

class RVAdBridge : public engine::Component {
public:
    static constexpr const char* kObjectName = "Sdk.RVAdBridge";

    static RVAdBridge* CreateBridge();
    // Ready: hands the showing to the adapter and answers true; `handler` then gets the one
    // outcome and the showing is counted. Not ready: `handler` gets a result without reward
    // before this returns, nothing is counted, false. Refused by the adapter (one pending
    // already): `handler` gets one error result at once, false.
    bool ShowAd(const std::string& adPId, AdSessionDelegate handler, std::any tag,
                const std::string& name);
    bool CheckAdIsOk() const;
    void LoadRewordAd();
    // One step of the background loader: load when nothing is ready.
    void DoWorkSession();

    static engine::Handle<engine::GameObject> S_Go;
};

class INAdBridge : public engine::Component {
public:
    static constexpr const char* kObjectName = "Sdk.INAdBridge";

    static INAdBridge* CreateBridge();
    static void DestroyBridge();
    bool CheckAdIsOk() const;
    // Shows an interstitial when one is ready; the handler is never called on this path.
    bool ShowAd(const std::string& adPId, AdSessionDelegate handler, std::any tag);
    void LoadInterstitialAd();
    void DoWorkSession();

    static engine::Handle<engine::GameObject> S_Go;
};

}  // namespace game
