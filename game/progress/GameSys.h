// Game progress, the root of everything that outlives a battle: the hard level moved by each
// battle's place, the player's name, the skin and map collections, the robot names of the
// coming battle, and the rewarded-ad flow of the selection screens.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "game/config/BattleCfg.h"
#include "game/config/HardLvAdjustCfg.h"
#include "game/progress/AdReward.h"
#include "game/progress/GameSysData.h"
#include "game/progress/MapSys.h"
#include "game/progress/RewardAds.h"
#include "game/progress/SkinSys.h"
#include "game/progress/TextWidth.h"

namespace game {

class RobotNameSys;

// What progress runs on. Left empty: the program's save store, the ad manager and
// the game's seeded random generator.
struct GameSysServices {
    SaveSys* Saves = nullptr;
    RewardAds* Ads = nullptr;
    std::function<int32_t(int32_t a, int32_t b)> Draw{};  // uniform in [a, b), b excluded
};

class GameSys {
public:
    // Uniform integer in [a, b), b excluded.
    using RangeInt = std::function<int32_t(int32_t a, int32_t b)>;

    using Services = GameSysServices;

    static GameSys* Instance() { return InstanceSlot().get(); }
    // Creates the instance (tables, record, collections, names); does nothing when one exists.
    static void Init(Services services = {});
    // Drops the instance without saving (and its pause and quit subscriptions).
    static void Destroy();

    GameSys(const GameSys&) = delete;
    GameSys& operator=(const GameSys&) = delete;
    ~GameSys();

    int32_t CurHardLvId() const { return _data->CurHardLvId(); }
    // Moves the hard level by the finishing place (1 = first), kept inside the battle table's
    // bounds, and saves at once so a crash after the battle cannot lose it.
    void ChangeCurHardLvId(int32_t ranking);
    // Puts the hard level at `hardLvId` the way a battle's change does: kept inside the battle
    // table's bounds and saved at once. For runs that start at a chosen difficulty.
    void MoveCurHardLvIdTo(int32_t hardLvId);
    int32_t GetCurRobotCnt() const { return _battleCfg.GetRobotCnt(CurHardLvId()); }

    const std::string& MasterName() const { return _data->MasterName(); }
    int32_t MasterNameMaxLength() const { return _data->MasterNameMaxLength(); }
    int32_t DefaultUnlockedSkinId() const { return _data->DefaultUnlockedSkinId(); }
    int32_t DefaultUnlockedMapId() const { return _data->DefaultUnlockedMapId(); }
    // Stores the name unchanged; the name screen vets it first.
    void SetMasterName(std::string newName) { _data->SetMasterName(std::move(newName)); }

    // Writes the skin record, the map record, the progress record, then commits the store.
    // Runs on going to the background, on quit, after a paid-out ad and after each battle.
    bool Save();

    const std::vector<std::string>& CreateNamesForBattle(int32_t cnt);
    const std::vector<std::string>& GetCurBattleNames() const;
    // The coming battle's robot names as given, nothing drawn (a replay's recorded roster).
    void UseNamesForBattle(std::vector<std::string> names);

    // Shows a rewarded video. Paid out: logs "看广告成功！", runs `successAction`, then saves,
    // so whatever it unlocked is on disk. Not paid out: logs the failure, runs `failAction`.
    void WatchAd(std::function<void()> successAction, std::function<void()> failAction);
    // The same for a known pay-out: `reward` is applied (unlocked, or set as the trial) before
    // `successAction` runs. From the network's grant until that is saved, the reward is kept as
    // a pending record, flushed at once, so a process that dies before the ad closes pays it
    // at the next start instead; either way it is paid exactly once.
    void WatchAd(AdReward reward, std::function<void()> successAction,
                 std::function<void()> failAction);
    // Pays a reward kept by a run that ended between grant and close (Init does this).
    void PayPendingAdReward();

    // Announcements: the end window reports the place; the start scene reports each entry.
    void BattleEnd(int32_t masterRanking) { BattleEndEvent.Raise(masterRanking); }
    void EnterStartScene() { EnterStartSceneEvent.Raise(); }
    engine::Event<int32_t> BattleEndEvent;
    engine::Event<> EnterStartSceneEvent;

    game::SkinSys& SkinSys() { return *_skinSys; }
    game::MapSys& MapSys() { return *_mapSys; }
    const BattleCfg& GetBattleCfg() const { return _battleCfg; }

    static int32_t GetStrLength(std::string_view str) { return game::GetStrLength(str); }
    static std::string StrInterpose(std::string_view source, int32_t maxLength) {
        return game::StrInterpose(source, maxLength);
    }
    static std::string StrLeftpose(std::string_view source, int32_t maxLength) {
        return game::StrLeftpose(source, maxLength);
    }

private:
    // Loads the common table and the record; Start() builds the rest once Instance is set.
    explicit GameSys(Services services);
    void Start();
    static std::unique_ptr<GameSys>& InstanceSlot();
    void ClampHardLvToBattleCfg();
    // Stores `next` kept inside the battle table's bounds (or the int range without bounds),
    // logs the move and saves.
    void StoreHardLvId(int64_t next, const char* why);
    void ShowRewardVideo(std::optional<AdReward> reward, std::function<void()> successAction,
                         std::function<void()> failAction);
    void ApplyAdReward(const AdReward& reward);

    Services _services;
    std::unique_ptr<GameSysData> _data;
    std::unique_ptr<RobotNameSys> _robotNameSys;
    BattleCfg _battleCfg;
    HardLvAdjustCfg _hardLvAdjustCfg;
    std::unique_ptr<game::SkinSys> _skinSys;
    std::unique_ptr<game::MapSys> _mapSys;
    // The engine whose service host carries the two Save subscriptions.
    std::optional<uint64_t> _subscribedEngine;
    // Shared with ad completions, which may arrive after this instance is gone.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace game
