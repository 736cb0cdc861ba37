// The store-review request: counts finished battles and the player's last place, and once
// three battles were played or one was won, records the request as done on the next arrival in
// the start scene (one second later) so it is never attempted again. On the desktop recording
// it (and a log line) is the whole effect; no dialog opens.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/scene/Component.h"

namespace game {

class IosRequestStoreReviewSys {
public:
    static constexpr const char* HasRequestedStorageKey = "IosRequestStoreReviewSysHasRequested";
    static constexpr const char* GameOverCntKey = "IosRequestStoreReviewSysGameOverCnt";
    static constexpr const char* LastMasterRankingKey = "IosRequestStoreReviewSysLastMasterRanking";

    class Condition {
    public:
        static constexpr int32_t GameOverTargetCnt = 3;
        static constexpr int32_t LastMasterTargetRanking = 1;

        Condition();  // subscribes to the battle ends of the running progress
        ~Condition();
        Condition(const Condition&) = delete;
        Condition& operator=(const Condition&) = delete;

        // Read and written straight through to the preference store.
        int32_t GameOverCnt() const;
        void SetGameOverCnt(int32_t value);
        int32_t LastMasterRanking() const;
        void SetLastMasterRanking(int32_t value);

        void OnBattleEnd(int32_t masterRanking);
        bool IsSatisfy() const;
    };

    // Does nothing once the request is recorded; otherwise (re)creates the instance on the
    // running progress. Progress calls it once per start.
    static void Init();
    static IosRequestStoreReviewSys* Instance();

    IosRequestStoreReviewSys();
    ~IosRequestStoreReviewSys();
    IosRequestStoreReviewSys(const IosRequestStoreReviewSys&) = delete;
    IosRequestStoreReviewSys& operator=(const IosRequestStoreReviewSys&) = delete;

    void OnEnterStartScene();
    void TryInitiateRequest();
    // Unsubscribes and drops the instance.
    static void Destroy();

private:
    float _initiateRequestDelayTime = 1.0f;
    std::unique_ptr<Condition> _condition;
};

// The older, scene-attached form of the same flag ("HasRequestedStoreReview").
class IPhoneRequestStoreReview : public engine::Component {
public:
    static constexpr const char* StorageKey = "HasRequestedStoreReview";
    bool HasRequested() const;
    void SetHasRequested(bool value);
    void CompleteRequest() { SetHasRequested(true); }
};

}  // namespace game
