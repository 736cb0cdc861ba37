// Progress service: start-up order, hard-level moves, saving and the rewarded-ad flow.
#include "game/progress/GameSys.h"

#include <algorithm>
#include <limits>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "game/ads/AdMgrRewardAds.h"
#include "game/battle/robots/RobotNameSys.h"
#include "game/config/CfgLoader.h"
#include "game/core/MonoSys.h"
#include "game/platform/StoreReview.h"

namespace game {

namespace {

// Builds the progress service in two steps and then routes later changes through it. The
// constructor loads the common table and the stored record; Start builds the name generator,
// tables and collections on top of them. Level moves and ad pay-outs change state held in memory,
// and Save hands the skin, map and progress records to the store before one commit. A rewarded ad
// leaves a pending record at the grant, which the closing callback pays and removes, or which the
// next start pays if that callback never ran.
constexpr const char* kAdPlacement = "valdrix_reward_video";

// Built on first call, so a run that supplies its own Ads never creates the ad manager. Being
// static, it outlives each GameSys that keeps a pointer to it.
RewardAds& ProgramAds() {
    static AdMgrRewardAds ads;
    return ads;
}

}  // namespace

// Returns the slot by reference because Init fills it and Destroy empties it. An instance still in
// it at program exit is destroyed with the other statics.
std::unique_ptr<GameSys>& GameSys::InstanceSlot() {
    static std::unique_ptr<GameSys> instance;
    return instance;
}

void GameSys::Init(Services services) {
    if (InstanceSlot()) {
        return;
    }
    // Stored before the rest starts, so anything reached from there that asks for the
    // instance finds this one instead of building a second.
    InstanceSlot().reset(new GameSys(std::move(services)));
    // While this runs, Instance() already answers but the skin and map collections are null until
    // their own step, so code reached from here must not touch them earlier.
    InstanceSlot()->Start();
}

// Empties the slot, so a later Init builds a fresh instance from the stored records. Call Save
// first if changes in memory must survive.
void GameSys::Destroy() {
    InstanceSlot().reset();
}

// The service pointers are borrowed, not owned: whatever the caller passes must outlive this
// instance.
GameSys::GameSys(Services services) : _services(std::move(services)) {
    if (_services.Saves == nullptr) {
        _services.Saves = &SaveSys::Instance();
    }
    if (_services.Ads == nullptr) {
        _services.Ads = &ProgramAds();
    }
    if (!_services.Draw) {
        _services.Draw = [](int32_t a, int32_t b) { return engine::Random::Global().Range(a, b); };
    }
    SaveSys& saves = *_services.Saves;

    CommonCfg common;
    LoadCfg(common);
    _data = std::make_unique<GameSysData>(std::move(common), saves);
    // Going to the background and quitting save everything; without an engine (plain unit
    // use) there is nobody to announce either.
    if (engine::Engine::Current() != nullptr) {
        // Both subscriptions use `this` as their key, and the destructor removes them by the same
        // key.
        MonoSys::Instance().AddApplicationPauseEvent(this, [this] { Save(); });
        MonoSys::Instance().AddApplicationQuitEvent(this, [this] { Save(); });
        _subscribedEngine = engine::Engine::Current()->Serial();
    }
}

// The order matters: the battle table must be ready before the level is clamped to it, and both
// collections must exist before a pending reward is paid into them.
void GameSys::Start() {
    SaveSys& saves = *_services.Saves;
    _robotNameSys = std::make_unique<RobotNameSys>(_services.Draw);
    LoadCfg(_battleCfg);
    _battleCfg.Init();
    ClampHardLvToBattleCfg();
    LoadCfg(_hardLvAdjustCfg);
    _hardLvAdjustCfg.Init();
    SkinCfg skins;
    LoadCfg(skins);
    _skinSys = std::make_unique<game::SkinSys>(_data->DefaultUnlockedSkinId(), std::move(skins),
                                               saves, _services.Draw);
    MapCfg maps;
    LoadCfg(maps);
    _mapSys = std::make_unique<game::MapSys>(_data->DefaultUnlockedMapId(), std::move(maps), saves);
    IosRequestStoreReviewSys::Init();
    // Last, because paying uses the skin and map collections and ends in a Save that writes both.
    PayPendingAdReward();
}

// Clearing the flag first makes ad callbacks skip this object from here on. The pointer checks
// cover an instance whose Start did not get as far as creating them.
GameSys::~GameSys() {
    *_alive = false;
    engine::Engine* current = engine::Engine::Current();
    // The serial tells a restarted engine from the one subscribed to, so nothing is removed from a
    // host that never held these entries.
    if (_subscribedEngine && current != nullptr && current->Serial() == *_subscribedEngine) {
        MonoSys::Instance().RemoveApplicationPauseEvent(this);
        MonoSys::Instance().RemoveApplicationQuitEvent(this);
    }
    if (_skinSys) {
        _skinSys->Destroy();
    }
    if (_mapSys) {
        _mapSys->Destroy();
    }
    _battleCfg.Destroy();
    _hardLvAdjustCfg.Destroy();
    if (_robotNameSys) {
        _robotNameSys->Destroy();
    }
}

const std::vector<std::string>& GameSys::CreateNamesForBattle(int32_t cnt) {
    return _robotNameSys->CreateNamesForBattle(cnt);
}

const std::vector<std::string>& GameSys::GetCurBattleNames() const {
    return _robotNameSys->CurBattleNames();
}

void GameSys::UseNamesForBattle(std::vector<std::string> names) {
    _robotNameSys->UseNamesForBattle(std::move(names));
}

// Corrects only the value in memory; the file gets it at the next Save. With bounds 1 to 20, a
// stored 25 becomes 20 and a stored 7 is left alone.
void GameSys::ClampHardLvToBattleCfg() {
    const int32_t lo = _battleCfg.MinHardLvId();
    const int32_t hi = _battleCfg.MaxHardLvId();
    const int32_t stored = CurHardLvId();
    if (lo > hi || (stored >= lo && stored <= hi)) {
        return;  // an empty table gives no bounds to clamp to
    }
    const int32_t clamped = std::clamp(stored, lo, hi);
    engine::Log().warn("GameSys: stored hard level {} is outside {} [{}, {}]; using {}", stored,
                       BattleCfg::Path, lo, hi, clamped);
    _data->SetCurHardLvId(clamped);
}

void GameSys::ChangeCurHardLvId(int32_t ranking) {
    const int32_t offset = _hardLvAdjustCfg.GetHardLvAdjustOffset(ranking);
    // 64-bit sum: a stored level near the int limits plus an offset must not overflow.
    const std::string why = "place " + std::to_string(ranking);
    StoreHardLvId(static_cast<int64_t>(CurHardLvId()) + offset, why.c_str());
}

void GameSys::MoveCurHardLvIdTo(int32_t hardLvId) {
    StoreHardLvId(hardLvId, "a chosen start");
}

// With bounds 1 to 20, level 20 and an offset of 2, the sum 22 is stored as 20. The log line and
// the save happen even when the level ends up unchanged.
void GameSys::StoreHardLvId(int64_t next, const char* why) {
    const int32_t lo = _battleCfg.MinHardLvId();
    const int32_t hi = _battleCfg.MaxHardLvId();
    if (lo <= hi) {
        next = std::clamp<int64_t>(next, lo, hi);
    } else {
        // Keeps the narrowing cast below exact: 2147483647 plus 2 is held at 2147483647 instead of
        // wrapping to a negative level.
        next = std::clamp<int64_t>(next, std::numeric_limits<int32_t>::min(),
                                   std::numeric_limits<int32_t>::max());
    }
    const int32_t before = CurHardLvId();
    _data->SetCurHardLvId(static_cast<int32_t>(next));
    engine::Log().info("GameSys: {} moves hard level {} -> {}", why, before, next);
    Save();
}

// The first three calls only hand records to the store, so the commit must come last. The result
// is that of the commit alone.
bool GameSys::Save() {
    _skinSys->Save();
    _mapSys->Save();
    _data->Save();
    return _services.Saves->Save();
}

void GameSys::WatchAd(std::function<void()> successAction, std::function<void()> failAction) {
    ShowRewardVideo(std::nullopt, std::move(successAction), std::move(failAction));
}

void GameSys::WatchAd(AdReward reward, std::function<void()> successAction,
                      std::function<void()> failAction) {
    ShowRewardVideo(reward, std::move(successAction), std::move(failAction));
}

void GameSys::ShowRewardVideo(std::optional<AdReward> reward, std::function<void()> successAction,
                              std::function<void()> failAction) {
    // A weak pointer lets the callbacks test the flag without keeping it alive; they must do so
    // before using `this`.
    std::weak_ptr<bool> alive = _alive;
    // Completions may arrive after this instance is gone: they check `alive` first.
    auto isAlive = [alive] {
        const auto live = alive.lock();
        return live && *live;
    };
    std::function<void()> granted;
    // Without a known reward `granted` stays empty, and no pending record is written.
    if (reward) {
        granted = [this, isAlive, reward = *reward] {
            if (isAlive()) {
                _services.Saves->Save(AdReward::StorageKey, reward);
                _services.Saves->Save();
            }
        };
    }
    _services.Ads->ShowRewardVideo(
        kAdPlacement, "tag",
        [this, isAlive, reward, success = std::move(successAction),
         fail = std::move(failAction)](bool isRewardEfftive) {
            if (isRewardEfftive) {
                engine::Log().info("看广告成功！");
                // If the instance is gone, nothing is applied and the pending record stays for the
                // next start, yet the caller's `success` still runs.
                if (reward && isAlive()) {
                    ApplyAdReward(*reward);
                }
                if (success) {
                    success();
                }
                // The unlock is saved at once, together with dropping the pending record.
                if (isAlive()) {
                    if (reward) {
                        // Deleted before Save so that one commit carries both the pay-out and the
                        // removal; separate commits could leave a reward that is paid twice or
                        // lost.
                        _services.Saves->Delete(AdReward::StorageKey);
                    }
                    Save();
                }
            } else {
                engine::Log().info("看广告失败：没有获得奖励");
                // A grant the network took back (the video failed after it) pays nothing.
                if (reward && isAlive() && _services.Saves->Delete(AdReward::StorageKey)) {
                    _services.Saves->Save();
                }
                if (fail) {
                    fail();
                }
            }
        },
        std::move(granted));
}

// Kind may come from a stored record, so a number outside the enum is possible and falls through
// to the error. Both callers drop the pending record even then, so it is not retried at each
// start.
void GameSys::ApplyAdReward(const AdReward& reward) {
    switch (static_cast<AdRewardKind>(reward.Kind)) {
        case AdRewardKind::UnlockSkin:
            _skinSys->Unlock(reward.Id);
            return;
        case AdRewardKind::UnlockMap:
            _mapSys->Unlock(reward.Id);
            return;
        case AdRewardKind::TrySkin:
            _skinSys->TrySetTempId(reward.Id);
            return;
        case AdRewardKind::TryMap:
            _mapSys->TrySetTempId(reward.Id);
            return;
    }
    engine::Log().error("GameSys: unknown ad reward kind {}; nothing paid", reward.Kind);
}

void GameSys::PayPendingAdReward() {
    AdReward reward;
    if (!_services.Saves->Load(AdReward::StorageKey, reward)) {
        return;
    }
    engine::Log().info("GameSys: paying the ad reward of an earlier run (kind {}, id {})",
                       reward.Kind, reward.Id);
    ApplyAdReward(reward);
    _services.Saves->Delete(AdReward::StorageKey);
    Save();
}

}  // namespace game
