// Trusted clock: anchoring, extrapolation, the heartbeat and both synchronisation paths.
#include "game/nettime/NTPMgr.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <ctime>

#include "engine/core/Log.h"
#include "engine/net/Http.h"
#include "game/nettime/NTPMgrComponent.h"
#include "game/nettime/NTPUtil.h"
#include "game/nettime/NetTimeSettings.h"

namespace game {

namespace {

// Keeps a UTC clock by storing an anchor, a server time paired with the steady-clock moment it
// arrived, and adding the steady time elapsed since. Anchors come from Update, which polls a
// background query once per frame, or from DoSyncSessionDirect, which blocks and falls back to an
// HTTP request. Both share the query interval and the set of servers that refused this client.
// Until the first anchor is set, SvrTimeStamp is 0 and the time getters return the device clock.
// The anchor has no lock, so synchronising and reading belong on one thread.
std::unique_ptr<NTPMgr>& Slot() {
    static std::unique_ptr<NTPMgr> instance;
    return instance;
}

std::string Trim(const std::string& s) {
    const char* ws = " \t\r\n\f\v";
    const size_t begin = s.find_first_not_of(ws);
    if (begin == std::string::npos) {
        return {};
    }
    return s.substr(begin, s.find_last_not_of(ws) - begin + 1);
}

bool StartsWithHttps(const std::string& url) {
    static const char kHttps[] = "https";
    if (url.size() < 5) {
        return false;
    }
    for (size_t i = 0; i < 5; ++i) {
        if (std::tolower(static_cast<unsigned char>(url[i])) != kHttps[i]) {
            return false;
        }
    }
    return true;
}

// Latest second a date-time can hold comfortably (9999-12-31 23:59:59 UTC).
constexpr int64_t kMaxUnixSeconds = 253402300799LL;

}  // namespace

NetTimeClock NetTimeClock::System() {
    NetTimeClock clock;
    clock.RealtimeMs = [] {
        // The first call fixes the zero point for the whole process, so all clocks made here count
        // from the same start and their readings can be compared.
        static const auto start = std::chrono::steady_clock::now();
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now() - start)
            .count();
    };
    clock.DeviceUnixMs = [] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    };
    return clock;
}

NTPMgr::NTPMgr(NetTimeSettings settings, NetTimeClock clock,
               NTPSynchronizer::ReachabilityProbe reachable)
    : _settings(std::move(settings)), _clock(std::move(clock)), _reachable(std::move(reachable)) {
    _curTimeInfo = {};
    _synchronizer =
        std::make_unique<NTPSynchronizer>(SynchronizerOptions(), _clock.RealtimeMs, _reachable);
    _syncWaitedMs = 0;
}

NTPMgr::~NTPMgr() {
    if (_synchronizer) {
        _synchronizer->UnInit();
    }
}

NTPMgr& NTPMgr::Instance() {
    auto& slot = Slot();
    if (!slot) {
        // The slot is filled before the scene object is attached, so a component that asks for the
        // clock finds this instance. The slot has no lock.
        slot = std::make_unique<NTPMgr>(LoadNetTimeSettings());
        AttachNTPMgrObject();
    }
    return *slot;
}

bool NTPMgr::HasInstance() {
    return Slot() != nullptr;
}

void NTPMgr::DestroyInstance() {
    // Runs the destructor, which shuts the synchronizer down; references obtained from Instance()
    // are invalid afterwards.
    Slot().reset();
}

NTPSynchronizer::Options NTPMgr::SynchronizerOptions() const {
    return {_settings.NtpHost, _settings.NtpPort, _settings.NtpReceiveTimeoutMs};
}

void NTPMgr::SetSettings(NetTimeSettings settings) {
    // Another server has not asked us to slow down.
    if (settings.NtpHost != _settings.NtpHost || settings.NtpPort != _settings.NtpPort) {
        // The comparison needs the old settings, so it comes before the move below. Refusals are
        // kept by "host:port" and therefore survive a switch to another server and back.
        _syncIntervalSec = C_NTPSyncInterval;
    }
    _settings = std::move(settings);
    // The heartbeat's client keeps no state worth saving; a new one asks the new server.
    _synchronizer->UnInit();
    _synchronizer =
        std::make_unique<NTPSynchronizer>(SynchronizerOptions(), _clock.RealtimeMs, _reachable);
}

void NTPMgr::SetClock(NetTimeClock clock) {
    _clock = std::move(clock);
    // The old synchronizer was built with the previous RealtimeMs, so it is shut down and rebuilt
    // on the new one.
    _synchronizer->UnInit();
    _synchronizer =
        std::make_unique<NTPSynchronizer>(SynchronizerOptions(), _clock.RealtimeMs, _reachable);
    // Two clocks may count from different starts; without this the next Update would take the
    // difference between them for waiting time.
    _lastUpdateRealMs = _clock.RealtimeMs();
}

void NTPMgr::SetAnchor(int64_t atRealtimeMs, DateTime svrDateTime, int64_t svrTimeStamp) {
    // The three values belong together and are replaced as a set. A new SvrTimeStamp also drops
    // whatever AddSvrTime had added to the previous anchor.
    _curTimeInfo.StartupOffsetMs = atRealtimeMs;
    _curTimeInfo.SvrDateTime = svrDateTime;
    _curTimeInfo.SvrTimeStamp = svrTimeStamp;
}

std::string NTPMgr::ServerName() const {
    return _settings.NtpHost + ":" + std::to_string(_settings.NtpPort);
}

bool NTPMgr::IsServerRefused() const {
    return _refusedServers.contains(ServerName());
}

void NTPMgr::HandleKissOfDeath(const std::string& code) {
    if (code == "RATE") {
        // Doubles from 20 through 40, 80, 160, 320 and 640; the next step, 1280, is capped at
        // 1024.
        _syncIntervalSec = std::min(_syncIntervalSec * 2, C_NTPMaxSyncInterval);
        engine::Log().warn("NTPMgr: {} asks this client to slow down (RATE); asking every {} s",
                           ServerName(), _syncIntervalSec);
    } else if (code == "DENY" || code == "RSTR") {
        // insert reports whether the name is new, so each server's refusal is logged once.
        if (_refusedServers.insert(ServerName()).second) {
            engine::Log().error(
                "NTPMgr: {} refuses this client ({}); it is not asked again until the next start",
                ServerName(), code);
        }
    }
    // Other codes only explain a failure; the next query goes out as usual.
}

void NTPMgr::StartHearbeat() {
    // A repeated call while running must not move _lastUpdateRealMs, or the time since the last
    // step would be lost from the wait.
    if (!_isWork) {
        _isWork = true;
        _lastUpdateRealMs = _clock.RealtimeMs();
    }
}

void NTPMgr::Update() {
    const int64_t now = _clock.RealtimeMs();
    const int64_t elapsed =
        _lastUpdateRealMs < 0 ? 0 : std::max<int64_t>(0, now - _lastUpdateRealMs);
    // Updated even while the heartbeat is stopped or a query is running, so that neither period is
    // later counted as waiting.
    _lastUpdateRealMs = now;
    if (!_isWork || !_synchronizer) {
        return;
    }
    switch (_synchronizer->CurState()) {
        case NTPSynchronizerState::None:
            _syncWaitedMs += elapsed;
            // The comparison is strict: with a 20 s interval, 20000 ms still waits and 20001 ms
            // starts a query.
            if (_syncWaitedMs > int64_t{_syncIntervalSec} * 1000) {
                _syncWaitedMs = 0;
                if (IsServerRefused()) {
                    // Nothing is asked; the listeners still get their beat, as a failure.
                    _heartbeatEvent.Raise(0);
                    return;
                }
                // No callback is passed; later frames find the outcome by polling CurState, which
                // keeps the anchor and the listeners on the thread that calls Update.
                _synchronizer->DoWorkWithThread(nullptr);
            }
            return;
        case NTPSynchronizerState::Working:
            return;
        default:
            break;
    }
    const NTPSynchronizerState outcome = _synchronizer->TakeFinalState();
    // Handled whatever the outcome. The reference points into the synchronizer, so
    // HandleKissOfDeath must not replace that object.
    if (const std::string& kiss = _synchronizer->LastKissCode(); !kiss.empty()) {
        HandleKissOfDeath(kiss);
    }
    if (outcome == NTPSynchronizerState::Succeed) {
        // Anchored at the moment the reply arrived, not when this frame got round to it; an
        // answer older than the current anchor (a direct synchronisation since) is not used.
        const int64_t receivedMs = _synchronizer->RspReceivedMs();
        // With no anchor yet, StartupOffsetMs means nothing and any answer is taken. Otherwise a
        // reply received at 5000 ms is dropped when a direct synchronisation has anchored at 6000
        // ms.
        if (_curTimeInfo.SvrTimeStamp == 0 || receivedMs >= _curTimeInfo.StartupOffsetMs) {
            const DateTime rsp = _synchronizer->RspUTCDT();
            SetAnchor(receivedMs, rsp, NTPUtil::CaculateTimeStampSec(rsp));
        }
        // Raised even when the reply was dropped, since the newer anchor still gives a valid time.
        _heartbeatEvent.Raise(GetCurNTPTimeStampSec());
    } else if (outcome == NTPSynchronizerState::Failed ||
               outcome == NTPSynchronizerState::NetNotReachable) {
        engine::Log().error("=============>同步网络时间Failed<===============");
        _heartbeatEvent.Raise(0);
        _syncWaitedMs = 0;
    }
}

void NTPMgr::DoSyncSessionDirect(const std::function<void(bool)>& callback) {
    bool result = false;
    // A server that refused this client is not asked again this run.
    if (!IsServerRefused()) {
        // A separate synchronizer leaves the state of the heartbeat's own query untouched. The
        // lambda captures locals by reference, so it must finish before DoWork returns.
        NTPSynchronizer direct(SynchronizerOptions(), _clock.RealtimeMs, _reachable);
        direct.DoWork([&](bool isOk, DateTime svrDT) {
            if (isOk) {
                SetAnchor(direct.RspReceivedMs(), svrDT, NTPUtil::CaculateTimeStampSec(svrDT));
                result = true;
            }
        });
        if (!direct.LastKissCode().empty()) {
            // Counts towards the same interval and refusals as the heartbeat, so a RATE reply here
            // slows the background queries too.
            HandleKissOfDeath(direct.LastKissCode());
        }
    }
    if (result) {
        _lastDirectSource = "sntp";
    } else {
        engine::Log().error("NTP DoFirstSyncSession Error");
        result = TryHttpFallback();
        _lastDirectSource = result ? "https" : "none";
    }
    // Called last, so the callback can already read the new time and LastDirectSource.
    if (callback) {
        callback(result);
    }
}

bool NTPMgr::TryHttpFallback() {
    const std::string text =
        SyncGetHttpResponse(_settings.HttpTimeUrl, _settings.HttpTimeoutSec, {}, {},
                            {_settings.CaFile, _settings.AllowLoopbackHttp});
    // Taken right after the blocking GET. A reading from before it would add the duration of the
    // request to the time elapsed since the answer.
    const int64_t receivedMs = _clock.RealtimeMs();
    engine::Log().info("NTP Second Sync{}", text);
    if (text.empty() || text == "error") {
        return false;
    }
    // With exceptions switched off, malformed text gives a discarded value instead of throwing.
    const auto json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        engine::Log().error("NTPMgr: time endpoint answer is not a JSON object");
        return false;
    }
    const auto it = json.find("CurrentTime");
    if (it == json.end() || !it->is_number_integer()) {
        engine::Log().error("NTPMgr: time endpoint answer has no integer \"CurrentTime\"");
        return false;
    }
    // Zero, negative and absurdly far times are refused alike: none of them is "now".
    const int64_t current =
        it->is_number_unsigned() && it->get<uint64_t>() > INT64_MAX ? 0 : it->get<int64_t>();
    // Refusing 0 also protects its meaning of "never synchronised". A time sent in milliseconds,
    // such as 1700000000000, is over the limit and refused.
    if (current <= 0 || current > kMaxUnixSeconds) {
        engine::Log().error("NTPMgr: time endpoint \"CurrentTime\" {} is not a usable time",
                            current);
        return false;
    }
    SetAnchor(receivedMs, NTPUtil::TimeStampSecToDateTime(current), current);
    return true;
}

std::string NTPMgr::SyncGetHttpResponse(const std::string& url, int timeout,
                                        const std::string& userAgent, const std::string& cookies,
                                        const HttpTrust& trust) {
    if (url.empty()) {
        return {};
    }
    engine::net::HttpRequest request;
    request.Url = url;
    request.TimeoutMs = static_cast<long>(timeout) * 1000;
    // Connecting may use at most 5 s of the total: a 3 s timeout gives 3000 ms here, a 10 s one
    // 5000 ms.
    request.ConnectTimeoutMs = std::min<long>(request.TimeoutMs, 5000);
    request.MaxBodyBytes = MaxHttpBodyBytes;
    request.MaxRedirects = 3;
    request.UserAgent = userAgent.empty() ? DefaultUserAgent : userAgent;
    request.Cookies = cookies;
    request.CaFile = trust.CaFile;
    request.AllowLoopbackHttp = trust.AllowLoopbackHttp;
    request.UseHttp10 = StartsWithHttps(url);
    const auto response = engine::net::HttpGet(request);
    if (!response.Ok) {
        engine::Log().error("NTPMgr: GET {} failed: {}", url, response.Error);
        return {};
    }
    // Trimming lets the caller recognise "error" followed by a newline, and turns a blank body
    // into the empty text that means failure.
    return Trim(response.Body);
}

int64_t NTPMgr::GetCurNTPTimeStampSec() const {
    if (_curTimeInfo.SvrTimeStamp == 0) {
        return NTPUtil::RoundMsToSec(_clock.DeviceUnixMs());
    }
    const int64_t anchorMs = _curTimeInfo.SvrDateTime.time_since_epoch().count();
    const int64_t elapsedMs = _clock.RealtimeMs() - _curTimeInfo.StartupOffsetMs;
    // Seconds added by AddSvrTime on top of the anchor's own second.
    const int64_t added = _curTimeInfo.SvrTimeStamp - NTPUtil::RoundMsToSec(anchorMs);
    // Elapsed time is added in milliseconds before rounding, so the anchor's fraction of a second
    // counts. With an anchor of 1000000 ms, AddSvrTime(5) makes the stamp 1005 and added 5; 2000
    // ms later the result is 1002 + 5 = 1007.
    return NTPUtil::RoundMsToSec(anchorMs + elapsedMs) + added;
}

DateTime NTPMgr::GetCurNTPDateTime() const {
    // SvrTimeStamp serves here only as the sign that an anchor exists; the result is built from
    // SvrDateTime and keeps its milliseconds.
    if (_curTimeInfo.SvrTimeStamp == 0) {
        return DateTime(std::chrono::milliseconds(_clock.DeviceUnixMs()));
    }
    const int64_t elapsedMs = _clock.RealtimeMs() - _curTimeInfo.StartupOffsetMs;
    return _curTimeInfo.SvrDateTime + std::chrono::milliseconds(elapsedMs);
}

LocalDateTime NTPMgr::GetNTPDateTimeLocalZone() const {
    const int64_t utc = GetCurNTPTimeStampSec();
    const std::time_t t = static_cast<std::time_t>(utc);
    std::tm local{};
    ::tzset();  // pick up a changed TZ; localtime_r alone may keep the old zone
    // Stays 0 when the conversion fails, so the result is then plain UTC. In a zone two hours
    // ahead it is 7200, and second 1000 becomes 8200.
    long offset = 0;
    if (::localtime_r(&t, &local)) {
        offset = local.tm_gmtoff;
    }
    return LocalDateTime(std::chrono::seconds(utc + offset));
}

int64_t NTPMgr::GetNTPTimeStampSecLocalZone() const {
    // Counts wall-clock seconds, so it differs from the UTC stamp by the zone offset and must not
    // be used as a Unix time.
    return NTPUtil::CaculateTimeStampSec(GetNTPDateTimeLocalZone());
}

int64_t NTPMgr::GetNTPDateTimeLocalZoneAmSpanSec() const {
    const int64_t local = GetNTPTimeStampSecLocalZone();
    // The second modulo keeps the value in 0 to 86399 for times before 1970 too: -1 becomes 86399.
    const int64_t secondOfDay = ((local % 86400) + 86400) % 86400;
    return (86399 - secondOfDay) + 1;
}

std::string NTPMgr::GetNTPDateTimeLocalZoneAmSpanStr() const {
    // Taking off the current second gives 0 to 86399, so the hours stay within two digits and the
    // text fits the buffer. At 22:58:57 the span is 3663, and 3662 prints as "01:01:02".
    const int64_t span = GetNTPDateTimeLocalZoneAmSpanSec() - 1;
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(span / 3600),
                  static_cast<int>(span / 60 % 60), static_cast<int>(span % 60));
    return text;
}

void NTPMgr::AddSvrTime(int64_t scends) {
    if (_curTimeInfo.SvrTimeStamp == 0) {
        // Shifting an anchor that was never taken would turn the device clock reading into a
        // count from 1970 of a few seconds.
        engine::Log().warn("NTPMgr: AddSvrTime({}) ignored, the clock was never synchronised",
                           scends);
        return;
    }
    // Only the stamp moves. SvrDateTime stays as received, which lets GetCurNTPTimeStampSec work
    // out the added seconds from the difference.
    _curTimeInfo.SvrTimeStamp += scends;
}

}  // namespace game
