// Ad manager: creation, background loading, showings, counters and the daily cap.
#include "game/ads/AdMgr.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"
#include "engine/routine/CoroutineScheduler.h"
#include "engine/scene/GameObject.h"
#include "game/ads/AdBridges.h"
#include "game/ads/AdCounters.h"
#include "game/ads/TopOnSdk.h"
#include "game/core/KeptService.h"
#include "game/nettime/NTPMgr.h"

namespace game {

// Set in Awake. Existing() reads it without creating anything, so it answers null before the first
// use.
engine::Handle<AdMgr> AdMgr::_instance;

namespace {

engine::PrefStore& Prefs() {
    return engine::PrefStore::Default();
}

// Rounds down to midnight before splitting, so 2026-01-05 23:59 gives {2026, 1, 5}. The time of
// day never takes part in the daily cap.
AdDay DayOf(LocalDateTime dateTime) {
    const std::chrono::year_month_day ymd{std::chrono::floor<std::chrono::days>(dateTime)};
    return {static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
            static_cast<unsigned>(ymd.day())};
}

}  // namespace

// NTPMgr is looked up inside each call, not captured, so building a clock as a member default does
// not touch that service yet.
AdClock AdClock::Trusted() {
    return {[] { return NTPMgr::Instance().GetCurNTPTimeStampSec(); },
            [] { return NTPMgr::Instance().GetNTPDateTimeLocalZone(); }};
}

AdMgr& AdMgr::Instance() {
    return KeptService(_instance, kObjectName);
}

AdMgr* AdMgr::Existing() {
    return _instance.Get();
}

RVAdBridge* AdMgr::RvBridge() const {
    return _rvBridge.Get();
}

INAdBridge* AdMgr::InBridge() const {
    return _inBridge.Get();
}

// The two counter fields are read from the store only here. From then on they are the working
// copies and the store follows them, so a value written straight to those keys would be
// overwritten by the next count.
void AdMgr::Awake() {
    _instance = this;
    _rvBridge = RVAdBridge::CreateBridge();
    _inBridge = INAdBridge::CreateBridge();
    TopOnSdk::Instance().Init(nullptr);
    TodayRVFinishedCnt = Prefs().GetInt(TodayRVFinishedCntKey, 0);
    AllRVFinishedCnt = Prefs().GetInt(AllRVFinishedCntKey, 0);
}

void AdMgr::Start() {
    engine::StartCoroutine(*this, BackgroundLoading());
}

void AdMgr::OnDestroy() {
    ForgetKeptService(_instance, this);
}

// The bridge is fetched from its handle on every round because it may be destroyed while the
// coroutine waits. Only rewarded videos are loaded here; interstitials are left to whoever calls
// their bridge.
engine::Coroutine AdMgr::BackgroundLoading() {
    for (;;) {
        // Real time: a frozen game (time scale 0) still gets its video loaded.
        co_await engine::WaitForSecondsRealtime{1.0f};
        if (RVAdBridge* bridge = _rvBridge.Get()) {
            bridge->DoWorkSession();
        }
        co_await engine::NextFrame{};
    }
}

bool AdMgr::ShowAd(AdType adType, const std::string& adPId, AdSessionDelegate handler,
                   const std::string& name, std::any tag) {
    engine::Log().info("------------------------------AD ShowAd 1-------------------------------");
    switch (adType) {
        case AdType::Interstitial:
            if (INAdBridge* bridge = _inBridge.Get()) {
                return bridge->ShowAd(adPId, std::move(handler), std::move(tag));
            }
            return false;
        case AdType::RewardVideo:
            if (RVAdBridge* bridge = _rvBridge.Get()) {
                return bridge->ShowAd(adPId, std::move(handler), std::move(tag), name);
            }
            // Leaves the switch for the error answer below. The interstitial, None and Banner
            // cases return instead, without calling the handler.
            break;
        case AdType::None:
        case AdType::Banner:
            return false;
    }
    // The bridge is gone (its object was destroyed): the request still gets its one answer.
    if (handler) {
        AdSessionResult result;
        result.AdType = AdType::RewardVideo;
        result.IsError = true;
        handler(result);
    }
    return false;
}

bool AdMgr::CheckAdIsOk(AdType adType, const std::string& /*adPId*/) const {
    if (adType == AdType::Interstitial) {
        const INAdBridge* bridge = _inBridge.Get();
        return bridge != nullptr && bridge->CheckAdIsOk();
    }
    if (adType == AdType::RewardVideo) {
        const RVAdBridge* bridge = _rvBridge.Get();
        return bridge != nullptr && bridge->CheckAdIsOk();
    }
    return false;
}

// After a wipe the whole step is skipped, so the fields in memory stand still together with the
// store. Otherwise both counters and the time of the showing change together, and one Save at the
// end covers all three.
void AdMgr::AddUpTodayRVFinishedCnt() {
    if (!AdCountersMayWrite()) {
        return;
    }
    TodayRVFinishedCnt += 1;
    Prefs().SetInt(TodayRVFinishedCntKey, TodayRVFinishedCnt);
    AllRVFinishedCnt += 1;
    Prefs().SetInt(AllRVFinishedCntKey, AllRVFinishedCnt);
    SetLastRVAdTSS(_clock.NowSec());
    Prefs().Save();
}

void AdMgr::ResetTodayRvFinishedCnt() {
    TodayRVFinishedCnt = 0;
    // Unlike the count-up, a reset always clears the field; only the stored copy depends on the
    // wipe check.
    if (AdCountersMayWrite()) {
        Prefs().SetInt(TodayRVFinishedCntKey, 0);
    }
}

// The cast through uint32_t undoes the sign: 2147483648 is stored as -2147483648 and comes back as
// 2147483648. Widening the int directly would keep it negative.
int64_t AdMgr::LastRVAdTSS() const {
    return static_cast<int64_t>(static_cast<uint32_t>(Prefs().GetInt(LastRVAdTSSKey, 0)));
}

// Clamps before narrowing, so -5 is stored as 0 and 4294967296 as 4294967295 instead of wrapping
// to 0. The wipe check is left to the caller, as AddUpTodayRVFinishedCnt does it.
void AdMgr::SetLastRVAdTSS(int64_t seconds) {
    const auto clamped = static_cast<uint32_t>(
        std::clamp<int64_t>(seconds, 0, std::numeric_limits<uint32_t>::max()));
    Prefs().SetInt(LastRVAdTSSKey, static_cast<int32_t>(clamped));
}

// A clock set back behind the last showing gives 0, not a negative time. With no showing stored
// the last time reads as 0, so the result is the full count of seconds since 1970.
int64_t AdMgr::SinceLastRVAdElapsedTime() const {
    return std::max<int64_t>(0, _clock.NowSec() - LastRVAdTSS());
}

LocalDateTime AdMgr::GetCurDateTime() const {
    return _clock.LocalNow();
}

std::string AdMgr::DataTimeToDayStr(LocalDateTime dateTime) {
    const AdDay day = DayOf(dateTime);
    return std::to_string(day.Year) + "-" + std::to_string(day.Month) + "-" +
           std::to_string(day.Day);
}

// Reads three numbers with one '-' between them and accepts nothing after the last. "2026-1-5" and
// "2026-01-05" both give {2026, 1, 5}; "2026-1" stops at the missing dash, "2026-1-5x" at the
// leftover text and "2026-2-30" at the calendar check.
std::optional<AdDay> AdMgr::ParseDayStr(const std::string& text) {
    int parts[3] = {0, 0, 0};
    const char* at = text.data();
    const char* end = text.data() + text.size();
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            if (at == end || *at != '-') {
                return std::nullopt;
            }
            ++at;
        }
        const auto [next, ec] = std::from_chars(at, end, parts[i]);
        if (ec != std::errc() || next == at) {
            return std::nullopt;
        }
        at = next;
    }
    if (at != end) {
        return std::nullopt;
    }
    const std::chrono::year_month_day ymd{std::chrono::year(parts[0]),
                                          std::chrono::month(static_cast<unsigned>(parts[1])),
                                          std::chrono::day(static_cast<unsigned>(parts[2]))};
    // from_chars accepts a minus sign, so "2026--1-5" gets this far with month -1. The signed
    // tests refuse it before the values are cast to unsigned for the result.
    if (parts[1] <= 0 || parts[2] <= 0 || !ymd.ok()) {
        return std::nullopt;
    }
    return AdDay{parts[0], static_cast<unsigned>(parts[1]), static_cast<unsigned>(parts[2])};
}

// When the key is missing and writing is no longer allowed, today's text is still returned but not
// kept, so the next call works it out again.
std::string AdMgr::TodayDate() {
    if (!Prefs().HasKey(TodayDateKey)) {
        const std::string today = DataTimeToDayStr(GetCurDateTime());
        if (AdCountersMayWrite()) {
            Prefs().SetString(TodayDateKey, today);
        }
        return today;
    }
    return Prefs().GetString(TodayDateKey);
}

int AdMgr::TodayWatchAdCnt() const {
    return Prefs().GetInt(TodayWatchAdCntKey, 0);
}

void AdMgr::SetTodayWatchAdCnt(int count) {
    if (AdCountersMayWrite()) {
        Prefs().SetInt(TodayWatchAdCntKey, count);
    }
}

void AdMgr::AddTodayWatchAdCnt() {
    SetTodayWatchAdCnt(TodayWatchAdCnt() + 1);
}

// The same as count >= 66: false after 65 videos, true from the 66th on.
bool AdMgr::HasBeenReachedDailyMaxWatchAdCnt() const {
    return TodayWatchAdCnt() > DailyMaxWatchAdCnt - 1;
}

// With "2026-1-5" stored, a clock on 2026-1-6 starts a new count, while 2026-1-5 or 2026-1-4 does
// not. When no day is stored, TodayDate first stores today, so the comparison finds no later day
// and the existing count is kept.
bool AdMgr::TryResetTodayWatchAdCnt() {
    const LocalDateTime now = GetCurDateTime();
    const std::string stored = TodayDate();
    const std::optional<AdDay> storedDay = ParseDayStr(stored);
    if (!storedDay) {
        engine::Log().warn("AdMgr: stored day '{}' is not a date; starting a new count", stored);
    } else if (!(DayOf(now) > *storedDay)) {
        return false;
    }
    SetTodayWatchAdCnt(0);
    if (AdCountersMayWrite()) {
        Prefs().SetString(TodayDateKey, DataTimeToDayStr(now));
    }
    return true;
}

}  // namespace game
