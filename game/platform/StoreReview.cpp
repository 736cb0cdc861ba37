// Store-review request: counters in the preference store, the check one second after the start
// scene opens.
#include "game/platform/StoreReview.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"
#include "game/core/MonoSys.h"
#include "game/progress/GameSys.h"

namespace game {

namespace {

// Holds the single review-request object, which lives from Init until the request is recorded or a
// new Init replaces it. Its Condition updates the battle counters in the preference store, and
// each arrival in the start scene schedules a delayed check of them. Both objects subscribe in
// their constructors and only if GameSys exists, so Init must run after progress is up. Once the
// check passes, the flag is saved and the object destroys itself.
std::unique_ptr<IosRequestStoreReviewSys>& Slot() {
    static std::unique_ptr<IosRequestStoreReviewSys> instance;
    return instance;
}

engine::PrefStore& Prefs() {
    return engine::PrefStore::Default();
}

}  // namespace

IosRequestStoreReviewSys::Condition::Condition() {
    if (GameSys* gameSys = GameSys::Instance()) {
        gameSys->BattleEndEvent.Add(this, [this](int32_t ranking) { OnBattleEnd(ranking); });
    }
}

// The handler captures this, so it must be unsubscribed before the object goes. GameSys is looked
// up again because it may already be gone.
IosRequestStoreReviewSys::Condition::~Condition() {
    if (GameSys* gameSys = GameSys::Instance()) {
        gameSys->BattleEndEvent.Remove(this);
    }
}

int32_t IosRequestStoreReviewSys::Condition::GameOverCnt() const {
    return Prefs().GetInt(GameOverCntKey, 0);
}
void IosRequestStoreReviewSys::Condition::SetGameOverCnt(int32_t value) {
    Prefs().SetInt(GameOverCntKey, value);
}
int32_t IosRequestStoreReviewSys::Condition::LastMasterRanking() const {
    return Prefs().GetInt(LastMasterRankingKey, 0);
}
void IosRequestStoreReviewSys::Condition::SetLastMasterRanking(int32_t value) {
    Prefs().SetInt(LastMasterRankingKey, value);
}

// The ranking is overwritten by each battle, so a win followed by a second place no longer counts
// as won.
void IosRequestStoreReviewSys::Condition::OnBattleEnd(int32_t masterRanking) {
    SetGameOverCnt(GameOverCnt() + 1);
    SetLastMasterRanking(masterRanking);
}

// "More than 3 - 1" means at least 3: a count of 3 passes with any ranking, while a count of 2
// needs a last ranking of exactly 1. An unset ranking reads as 0 and does not match.
bool IosRequestStoreReviewSys::Condition::IsSatisfy() const {
    return GameOverCnt() > GameOverTargetCnt - 1 || LastMasterRanking() == LastMasterTargetRanking;
}

void IosRequestStoreReviewSys::Init() {
    if (Prefs().GetInt(HasRequestedStorageKey, 0) != 0) {
        return;
    }
    // Dropped before the new one is built, so that two instances are not subscribed at once.
    Destroy();  // one left from progress that ran before this one
    Slot() = std::make_unique<IosRequestStoreReviewSys>();
}

IosRequestStoreReviewSys* IosRequestStoreReviewSys::Instance() {
    return Slot().get();
}

IosRequestStoreReviewSys::IosRequestStoreReviewSys() {
    if (GameSys* gameSys = GameSys::Instance()) {
        gameSys->EnterStartSceneEvent.Add(this, [this] { OnEnterStartScene(); });
    }
    _condition = std::make_unique<Condition>();
}

IosRequestStoreReviewSys::~IosRequestStoreReviewSys() {
    if (GameSys* gameSys = GameSys::Instance()) {
        gameSys->EnterStartSceneEvent.Remove(this);
    }
    _condition.reset();
}

void IosRequestStoreReviewSys::OnEnterStartScene() {
    TryInitiateRequest();
}

void IosRequestStoreReviewSys::TryInitiateRequest() {
    // Without a running engine nothing is scheduled; the next arrival in the start scene tries
    // again.
    if (engine::Engine::Current() == nullptr) {
        return;
    }
    // The delayed call can outlive this object, so the pointer is compared with Instance() before
    // it is dereferenced.
    IosRequestStoreReviewSys* self = this;
    MonoSys::Instance().DelayCall(
        _initiateRequestDelayTime,
        [self] {
            // Gone, or replaced by a later progress: that one checks for itself.
            if (Instance() != self || !self->_condition || !self->_condition->IsSatisfy()) {
                return;
            }
            // From here on Init returns early, so later starts create no instance and count no
            // battles.
            Prefs().SetInt(HasRequestedStorageKey, 1);
            Prefs().Save();
            engine::Log().info("IosRequestStoreReviewSys: store review requested");
            // Kept last because it deletes the object self points to; nothing after it may use
            // self.
            Destroy();
        },
        true);
}

void IosRequestStoreReviewSys::Destroy() {
    Slot().reset();
}

// Only a stored 1 counts as requested; an absent key reads as 0.
bool IPhoneRequestStoreReview::HasRequested() const {
    return Prefs().GetInt(StorageKey, 0) == 1;
}

void IPhoneRequestStoreReview::SetHasRequested(bool value) {
    Prefs().SetInt(StorageKey, value ? 1 : 0);
}

}  // namespace game
