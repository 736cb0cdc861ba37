// The trusted clock: learns UTC from an SNTP server (HTTPS endpoint as fallback) and extrapolates
// it with the monotonic real-time counter, so moving the device clock does not move it. The
// heartbeat repeats the query on a worker thread and reports to listeners on the main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Event.h"
#include "game/nettime/NTPSynchronizer.h"
#include "game/nettime/NTPTypes.h"

namespace game {

// Where the clock reads real time and the device clock; tests put fixed values here.
struct NetTimeClock {
    std::function<int64_t()> RealtimeMs;    // monotonic ms since start; thread-safe
    std::function<int64_t()> DeviceUnixMs;  // the device's (untrusted) UTC clock
    static NetTimeClock System();
};

// Trust settings of the HTTPS fallback.
struct HttpTimeTrust {
    std::string CaFile;
    bool AllowLoopbackHttp = false;
};

class NTPMgr {
public:
    static constexpr int C_NTPSyncInterval = 20;
    // Longest wait between background queries that kiss-o'-death RATE replies can stretch the
    // interval to, in seconds: NTP's own default longest poll interval.
    static constexpr int C_NTPMaxSyncInterval = 1024;
    static constexpr const char* DefaultUserAgent =
        "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.2; SV1; .NET CLR 1.1.4322; .NET CLR "
        "2.0.50727)";
    // Bodies of the time endpoint are tiny; anything larger is refused unread.
    static constexpr size_t MaxHttpBodyBytes = 64 * 1024;

    using NTPHeartbeatCallBack = std::function<void(int64_t curSvrTSec)>;

    explicit NTPMgr(NetTimeSettings settings = {}, NetTimeClock clock = NetTimeClock::System(),
                    NTPSynchronizer::ReachabilityProbe reachable = {});
    // Stops the heartbeat's worker before anything it could touch goes away.
    ~NTPMgr();
    NTPMgr(const NTPMgr&) = delete;
    NTPMgr& operator=(const NTPMgr&) = delete;

    // The process-wide clock, created on first access with the settings of the build. With an
    // engine running it also gets its scene object "NTPMgr", kept across scene loads, whose
    // component drives the heartbeat each frame.
    static NTPMgr& Instance();
    static bool HasInstance();
    static void DestroyInstance();

    void SetSettings(NetTimeSettings settings);
    // Replaces where real time and the device clock are read (tests); the heartbeat's wait
    // goes on from the new clock's present.
    void SetClock(NetTimeClock clock);
    const NetTimeSettings& Settings() const { return _settings; }

    // The wait before the first query counts from here, in real time.
    void StartHearbeat();
    void StopHearbeat() { _isWork = false; }
    bool IsHeartbeatOn() const { return _isWork; }
    // Listeners are called on the main thread, with the trusted seconds or 0 after a failure.
    // A component listener is skipped once it is destroyed.
    template <typename T>
    void AddHearbeatCallBack(T* target, void (T::*handler)(int64_t)) {
        _heartbeatEvent.Add(target, handler);
    }
    template <typename T>
    void RemoveHearbeatCallBack(T* target, void (T::*handler)(int64_t)) {
        _heartbeatEvent.Remove(target, handler);
    }
    // A callable identified by `token` (any address the caller owns).
    void AddHearbeatCallBack(const void* token, NTPHeartbeatCallBack handler) {
        _heartbeatEvent.Add(token, std::move(handler));
    }
    void RemoveHearbeatCallBack(const void* token) { _heartbeatEvent.Remove(token); }
    // Restarts the wait before the next background query (it starts no query itself).
    void SyncImmediately() { _syncWaitedMs = 0; }

    // Per-frame heartbeat step. The wait between queries is counted on the real (steady)
    // clock, never on engine time, which is virtual and runs far ahead in headless battles:
    // a public server's limits are in real seconds. Main thread.
    void Update();
    // Seconds between background queries now: C_NTPSyncInterval, doubled by each RATE kiss up
    // to C_NTPMaxSyncInterval.
    int SyncIntervalSec() const { return _syncIntervalSec; }
    // True once the configured server answered DENY or RSTR: it is not asked again this run.
    bool IsServerRefused() const;
    // The heartbeat client's state: Working while its query runs.
    NTPSynchronizerState HeartbeatState() const { return _synchronizer->CurState(); }

    // Blocking synchronisation: SNTP, then the HTTPS endpoint. `callback(isOk)` runs before
    // this returns.
    void DoSyncSessionDirect(const std::function<void(bool)>& callback);
    // Which source the last direct synchronisation used: "sntp", "https" or "none".
    const std::string& LastDirectSource() const { return _lastDirectSource; }

    int64_t GetCurNTPTimeStampSec() const;
    DateTime GetCurNTPDateTime() const;
    // Trusted time on the device zone's wall clock, with the zone offset in force at that
    // instant (daylight saving included).
    LocalDateTime GetNTPDateTimeLocalZone() const;
    int64_t GetNTPTimeStampSecLocalZone() const;
    // Seconds left in the local day, counting the current second (23:59:59 gives 1).
    int64_t GetNTPDateTimeLocalZoneAmSpanSec() const;
    // Time left until 23:59:59 of the local day, "hh:mm:ss".
    std::string GetNTPDateTimeLocalZoneAmSpanStr() const;
    void AddSvrTime(int64_t scends);

    const NTPTimeInfo& CurTimeInfo() const { return _curTimeInfo; }

    using HttpTrust = HttpTimeTrust;
    // Blocking GET; the trimmed body, or empty on any failure (logged).
    static std::string SyncGetHttpResponse(const std::string& url, int timeout,
                                           const std::string& userAgent = {},
                                           const std::string& cookies = {},
                                           const HttpTrust& trust = {});

private:
    NTPSynchronizer::Options SynchronizerOptions() const;
    void SetAnchor(int64_t atRealtimeMs, DateTime svrDateTime, int64_t svrTimeStamp);
    bool TryHttpFallback();
    std::string ServerName() const;
    // A kiss-o'-death from the configured server: slow down (RATE) or stop asking it.
    void HandleKissOfDeath(const std::string& code);

    NetTimeSettings _settings;
    NetTimeClock _clock;
    NTPSynchronizer::ReachabilityProbe _reachable;
    std::unique_ptr<NTPSynchronizer> _synchronizer;
    NTPTimeInfo _curTimeInfo;
    int64_t _syncWaitedMs = 0;       // real time waited since the last query ended
    int64_t _lastUpdateRealMs = -1;  // real time of the last heartbeat step
    int _syncIntervalSec = C_NTPSyncInterval;
    std::set<std::string> _refusedServers;  // "host:port" that sent DENY or RSTR
    bool _isWork = false;
    engine::Event<int64_t> _heartbeatEvent;
    std::string _lastDirectSource = "none";
};

}  // namespace game
