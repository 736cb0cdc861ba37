// The game's ad service: keeps a rewarded video loaded in the background, runs one showing per
// request through the kind's bridge and hands back its AdSessionResult, and keeps the counters
// of ended rewarded showings and a daily cap in the preference store.
#pragma once

#include <any>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/core/Handle.h"
#include "engine/routine/Coroutine.h"
#include "engine/scene/Component.h"
#include "game/ads/AdTypes.h"
#include "game/nettime/NTPTypes.h"

namespace game {

class RVAdBridge;
class INAdBridge;

// A calendar day as the daily cap counts it.
struct AdDay {
    int Year = 0;
    unsigned Month = 0;
    unsigned Day = 0;
    friend auto operator<=>(const AdDay&, const AdDay&) = default;
};

// Where the manager reads the time: the trusted clock unless a test puts its own here.
struct AdClock {
    std::function<int64_t()> NowSec;          // seconds since 1970 UTC
    std::function<LocalDateTime()> LocalNow;  // the same instant on the zone's wall clock
    static AdClock Trusted();
};

class AdMgr : public engine::Component {
public:
    static constexpr const char* kObjectName = "AdMgr";
    static constexpr const char* TodayRVFinishedCntKey = "TodayRVFinishedCnt";
    static constexpr const char* AllRVFinishedCntKey = "AllRVFinishedCnt";
    static constexpr const char* LastRVAdTSSKey = "LastRVAdTSS";
    static constexpr const char* TodayDateKey = "TodayDate";
    static constexpr const char* TodayWatchAdCntKey = "TodayWatchAdCnt";
    static constexpr int DailyMaxWatchAdCnt = 66;

    // The manager on its kept-across-loads object "AdMgr", made (with both bridges and the
    // adapter started) on first use. Needs a running engine.
    static AdMgr& Instance();
    static AdMgr* Existing();

    // Starts a showing of `adType`; true when the bridge handed it to the network. Every
    // rewarded request gets exactly one result: at once when nothing is ready (no reward) or
    // when a showing is already pending (an error), else when the showing ends.
    bool ShowAd(AdType adType, const std::string& adPId, AdSessionDelegate handler,
                const std::string& name = {}, std::any tag = {});
    bool CheckAdIsOk(AdType adType, const std::string& adPId = {}) const;

    // --- counters of ended rewarded showings --------------------------------------------
    int TodayRVFinishedCnt = 0;
    int AllRVFinishedCnt = 0;
    void AddUpTodayRVFinishedCnt();
    void ResetTodayRvFinishedCnt();
    // Stored as a 32-bit integer and read unsigned, so times past 2038 do not wrap.
    int64_t LastRVAdTSS() const;
    void SetLastRVAdTSS(int64_t seconds);
    int64_t SinceLastRVAdElapsedTime() const;

    // --- daily cap ------------------------------------------------------------------------
    // The day "TodayWatchAdCnt" belongs to; stored as today's text when missing.
    std::string TodayDate();
    int TodayWatchAdCnt() const;
    void SetTodayWatchAdCnt(int count);
    void AddTodayWatchAdCnt();
    bool HasBeenReachedDailyMaxWatchAdCnt() const;
    // Starts a new count when today (on the trusted clock) is later than the stored day, or
    // the stored day cannot be read; true when it did. A clock moved back changes nothing.
    bool TryResetTodayWatchAdCnt();
    // "2026-1-5": no leading zeros.
    static std::string DataTimeToDayStr(LocalDateTime dateTime);
    static std::optional<AdDay> ParseDayStr(const std::string& text);
    LocalDateTime GetCurDateTime() const;

    // Tests put a fixed clock here.
    void SetClock(AdClock clock) { _clock = std::move(clock); }

    RVAdBridge* RvBridge() const;
    INAdBridge* InBridge() const;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    engine::Coroutine BackgroundLoading();

    engine::Handle<RVAdBridge> _rvBridge;
    engine::Handle<INAdBridge> _inBridge;
    AdClock _clock = AdClock::Trusted();
    static engine::Handle<AdMgr> _instance;
};

}  // namespace game
