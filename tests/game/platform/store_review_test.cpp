// The store-review request: counted battles and the last place in their keys, the condition
// checked one second after each arrival in the start scene, and nothing after it was recorded.
#include "game/platform/StoreReview.h"

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"
#include "game/progress/GameSys.h"

namespace game {
namespace {

class StoreReviewTest : public ::testing::Test {
protected:
    // Preferences and the two singletons outlast a single test, so they are reset on both sides of
    // it. The engine is a plain member, built before SetUp and destroyed after TearDown, so the
    // singletons are always destroyed while an engine still exists.
    void SetUp() override {
        ClearKeys();
        GameSys::Destroy();
    }
    void TearDown() override {
        IosRequestStoreReviewSys::Destroy();
        GameSys::Destroy();
        ClearKeys();
    }
    static void ClearKeys() {
        for (const char* key : {IosRequestStoreReviewSys::HasRequestedStorageKey,
                                IosRequestStoreReviewSys::GameOverCntKey,
                                IosRequestStoreReviewSys::LastMasterRankingKey,
                                IPhoneRequestStoreReview::StorageKey}) {
            engine::PrefStore::Default().DeleteKey(key);
        }
    }
    // A key that was never written reads as 0, the same as a flag that is not set.
    static int Stored(const char* key) { return engine::PrefStore::Default().GetInt(key, 0); }

    // Arrives in the start scene and lets the one-second check run.
    void EnterStartScene() {
        GameSys::Instance()->EnterStartScene();
        _engine.RunSeconds(1.1);
    }

    engine::Engine _engine;
};

TEST_F(StoreReviewTest, ThreeBattlesOrOneWinSatisfyTheConditionOnTheNextArrival) {
    // A win counts only while it is the latest result. Places 1 then 2 leave a count of 2 and a
    // last place of 2, so neither three battles nor a win holds, while 2, 3, 4 passes on the count
    // alone.
    const struct {
        std::vector<int> Places;
        bool Requested;
    } cases[] = {{{1}, true}, {{2, 3, 4}, true}, {{2, 3}, false}, {{1, 2}, false}};
    for (const auto& c : cases) {
        // The flag recorded by the previous row must go before Init, which creates no review
        // request once it is set; the assertion below would then fail.
        ClearKeys();
        GameSys::Destroy();
        GameSys::Init();  // creates the review request as progress starts
        ASSERT_NE(IosRequestStoreReviewSys::Instance(), nullptr);
        for (int place : c.Places) {
            GameSys::Instance()->BattleEnd(place);
        }
        EXPECT_EQ(Stored(IosRequestStoreReviewSys::GameOverCntKey),
                  static_cast<int>(c.Places.size()));
        EXPECT_EQ(Stored(IosRequestStoreReviewSys::LastMasterRankingKey), c.Places.back());
        GameSys::Instance()->EnterStartScene();
        // The two runs add up to 1.1 seconds: the first stops short of the one-second check and
        // the second goes just past it.
        _engine.RunSeconds(0.5);
        EXPECT_EQ(Stored(IosRequestStoreReviewSys::HasRequestedStorageKey), 0);  // not yet
        _engine.RunSeconds(0.6);
        EXPECT_EQ(Stored(IosRequestStoreReviewSys::HasRequestedStorageKey), c.Requested ? 1 : 0);
        // The request object removes itself once it has recorded the request, and stays to count
        // further battles otherwise.
        EXPECT_EQ(IosRequestStoreReviewSys::Instance() == nullptr, c.Requested);
    }
}

TEST_F(StoreReviewTest, OnceRecordedNoLaterRunCountsBattles) {
    GameSys::Init();
    GameSys::Instance()->BattleEnd(1);
    engine::LogCapture captured;
    EnterStartScene();
    EXPECT_TRUE(captured.Contains("store review requested"));
    GameSys::Instance()->BattleEnd(2);
    // The count is still 1 from the win, because the battle after the request had no object left
    // to count it.
    EXPECT_EQ(Stored(IosRequestStoreReviewSys::GameOverCntKey), 1);

    GameSys::Destroy();
    GameSys::Init();  // a later run
    // The stored flag alone keeps the object from being created, so the third place below changes
    // neither the count nor the last place.
    EXPECT_EQ(IosRequestStoreReviewSys::Instance(), nullptr);
    GameSys::Instance()->BattleEnd(3);
    EXPECT_EQ(Stored(IosRequestStoreReviewSys::GameOverCntKey), 1);
    EXPECT_EQ(Stored(IosRequestStoreReviewSys::LastMasterRankingKey), 1);
}

TEST_F(StoreReviewTest, SceneAttachedFormKeepsItsOwnFlag) {
    auto* review = engine::GameObject::Create("review")->AddComponent<IPhoneRequestStoreReview>();
    EXPECT_FALSE(review->HasRequested());
    // Completing is called directly: this form needs no battles or scene arrival, and it records
    // under a key separate from the one used by the progress-driven request.
    review->CompleteRequest();
    EXPECT_TRUE(review->HasRequested());
    EXPECT_EQ(Stored(IPhoneRequestStoreReview::StorageKey), 1);
}

}  // namespace
}  // namespace game
