// Real-name check: the service's requests and answers, the boot gate, the adult flag, the
// play-time decision and the minor's deadline.
#include "game/platform/AntiAddictionSDK.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/net/HttpWorkers.h"
#include "engine/prefs/PrefStore.h"
#include "engine/scene/GameObject.h"
#include "game/core/GUtil.h"
#include "game/core/KeptService.h"
#include "game/core/SaveSys.h"
#include "game/nettime/NTPMgr.h"
#include "game/platform/AntiAddictionUIMgr.h"
#include "game/platform/IdentityVault.h"
#include "game/platform/PlayTime.h"
#include "game/platform/RealNameProtocol.h"
#include "game/platform/ServiceSettings.h"

namespace game {

namespace {

// Answers of the service are small; anything larger is refused unread.
constexpr size_t kMaxAnswerBytes = 64 * 1024;

// Decides at boot whether the player may go on, through a chain of service requests: the identity
// check, the account's status and, for an age under 18, the current time. One StateCode callback
// travels down the chain, and OnFirstAnswer or OnSecondAnswer turns its code into panel calls and,
// on success, the held boot callback. A minor allowed to play also gets a deadline in
// trusted-clock seconds, tested from Update and on return to the application. The instance sits in
// a static slot, and answers reach it through a handle that is tested first.
engine::Handle<AntiAddictionSDK>& InstanceSlot() {
    static engine::Handle<AntiAddictionSDK> instance;
    return instance;
}

// Holds the replacement clock. While it is empty, TrustedNowSec reads NTPMgr, so setting an empty
// function restores that source.
std::function<int64_t()>& TrustedClock() {
    static std::function<int64_t()> clock;
    return clock;
}

int64_t DeviceUnixSec() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

AntiAddictionSDK& AntiAddictionSDK::Instance() {
    return KeptService(InstanceSlot(), ObjectName);
}

// Reads the slot without going through KeptService, so callers must be ready for null.
AntiAddictionSDK* AntiAddictionSDK::Existing() {
    return InstanceSlot().Get();
}

void AntiAddictionSDK::SetTrustedClock(std::function<int64_t()> clock) {
    TrustedClock() = std::move(clock);
}

int64_t AntiAddictionSDK::TrustedNowSec() const {
    // The first pair of parentheses fetches the stored function, the second calls it.
    return TrustedClock() ? TrustedClock()() : NTPMgr::Instance().GetCurNTPTimeStampSec();
}

void AntiAddictionSDK::RealNameAuth(const std::string& userId, std::function<void()> callBack) {
    isaAdult = engine::PrefStore::Default().GetInt(AdultKey, 0);
    const auto config = GUtil::GetBuildConfig();
    // A missing build config counts as the check being switched off. On this path the callback
    // runs at once and is not stored, and no request is sent.
    if (!config || !config->IsAntiAdd || isaAdult == 1) {
        if (callBack) {
            callBack();
        }
        return;
    }
    _callBack = std::move(callBack);
    // Init must come before Realname below: it loads the credentials that go into each request
    // body and the stored identity that is sent as the first attempt.
    Init();
    userid = userId;
    AntiAddictionUIMgr::GetInstance().Init();
    // Whatever its outcome: the service's own clock or the device's stands in.
    NTPMgr::Instance().DoSyncSessionDirect([](bool) {});
    // With nothing stored, name and card are empty and the request still goes out. An answer other
    // than accepted or busy then opens the input panel through the default case of OnFirstAnswer.
    Realname(idName, idcard, userid, [this](StateCode code) { OnFirstAnswer(code); });
}

// Runs its body once. A second pass would reload the vault over an identity entered since. Missing
// credentials are logged but do not stop the boot sequence.
void AntiAddictionSDK::Init() {
    if (isInit) {
        return;
    }
    const ServiceCredentials credentials = LoadServiceCredentials(ServiceSettings::Current());
    if (credentials.GameId.empty() || credentials.GameSecret.empty()) {
        engine::Log().error(
            "AntiAddictionSDK: no service credentials in the settings; the "
            "service will refuse every request");
    }
    clientInfo = {{"game_id", credentials.GameId}, {"game_secret", credentials.GameSecret}};
    GetCash();
    isInit = true;
}

void AntiAddictionSDK::OnFirstAnswer(StateCode code) {
    AntiAddictionUIMgr& ui = AntiAddictionUIMgr::GetInstance();
    // The panel keeps this function and may call it after the component is gone, so it holds a
    // handle rather than a bare pointer.
    auto retry = [self = engine::Handle<AntiAddictionSDK>(this)](
                     const std::string& name, const std::string& card, const std::string& uid) {
        if (AntiAddictionSDK* sdk = self.Get()) {
            sdk->Retry(name, card, uid);
        }
    };
    switch (code) {
        case StateCode::ServerWorksError:
            // Busy: the player gets the input panel to try again once the pause is over.
            BlockRetries();
            ui.StartReName();
            ui.SendUserInfo = retry;
            ui.OnRealNameParamFail(errorMsg);
            break;
        // The boot callback stays held and uncalled here, so the boot does not go on for a minor
        // outside the permitted time.
        case StateCode::IsChild:
            ui.IsOnChild();
            break;
        case StateCode::Success:
            ContinueBoot();
            ui.OnRealNameSueecess();
            break;
        // Covers refused data, network failures and unreadable answers alike: the panel opens for
        // manual entry, without an error text.
        default:
            ui.StartReName();
            ui.SendUserInfo = retry;
            break;
    }
}

void AntiAddictionSDK::Retry(const std::string& name, const std::string& card,
                             const std::string& uid) {
    AntiAddictionUIMgr& ui = AntiAddictionUIMgr::GetInstance();
    // Two chains at once would both write the identity and error fields, so a press during a
    // pending request is dropped.
    if (_requesting) {
        engine::Log().info("AntiAddictionSDK: an answer is awaited; the press is ignored");
        return;
    }
    // During the pause after a busy answer nothing is sent; the panel shows the last error text
    // again.
    if (!reCbl) {
        ui.OnRealNameParamFail(errorMsg);
        return;
    }
    Realname(name, card, uid, [this](StateCode code) { OnSecondAnswer(code); });
}

// Answers to a manual entry. The panel is already open, so failures only update its message and
// the retry function set by OnFirstAnswer stays in place.
void AntiAddictionSDK::OnSecondAnswer(StateCode code) {
    AntiAddictionUIMgr& ui = AntiAddictionUIMgr::GetInstance();
    switch (code) {
        case StateCode::IsChild:
            ui.IsOnChild();
            break;
        case StateCode::Success:
            ui.OnRealNameSueecess();
            ContinueBoot();
            break;
        case StateCode::ServerWorksError:
            BlockRetries();
            ui.OnRealNameParamFail(errorMsg);
            break;
        default:
            ui.OnRealNameParamFail(errorMsg);  // the panel stays up for a corrected entry
            break;
    }
}

// Closes the gate that Retry tests and reopens it after ReConnetime. The delayed call goes through
// a handle because the component may be gone by then.
void AntiAddictionSDK::BlockRetries() {
    reCbl = false;
    GUtil::DelayCall(
        static_cast<float>(ReConnetime),
        [self = engine::Handle<AntiAddictionSDK>(this)] {
            if (AntiAddictionSDK* sdk = self.Get()) {
                sdk->reCbl = true;
            }
        },
        true, Id());
}

void AntiAddictionSDK::ContinueBoot() {
    // The member is emptied before the call, so the boot goes on at most once even if the callback
    // leads back here.
    if (auto callBack = std::exchange(_callBack, nullptr)) {
        callBack();
    }
}

void AntiAddictionSDK::Request(const std::string& path, bool post,
                               const std::map<std::string, std::string>& fields,
                               HttpResponces responses, bool holdsPlayer) {
    const ServiceSettings& settings = ServiceSettings::Current();
    const std::string url = settings.RealName.BaseUrl + path;
    engine::net::HttpRequest request;
    request.Url = url;
    request.Method = post ? engine::net::HttpMethod::Post : engine::net::HttpMethod::Get;
    request.Body = realname::RequestBody(clientInfo, fields);
    request.ContentType = "application/json;charset=utf-8";
    // A zero or negative setting becomes 1 ms. Connecting gets at most 5000 ms of the total: a
    // timeout of 8000 gives 5000, one of 3000 gives 3000.
    request.TimeoutMs = std::max(1, settings.RealName.TimeoutMs);
    request.ConnectTimeoutMs = std::min<long>(request.TimeoutMs, 5000);
    request.MaxBodyBytes = kMaxAnswerBytes;
    request.CaFile = settings.CaFile;
    request.AllowLoopbackHttp = settings.AllowLoopbackHttp;
    // A request that does not hold the player leaves a flag raised by another request as it is.
    _requesting = _requesting || holdsPlayer;
    // The body carries the credentials and the identity: neither it nor the answer is logged.
    engine::net::HttpWorkers::Shared().Send(
        std::move(request),
        [self = engine::Handle<AntiAddictionSDK>(this), url, holdsPlayer,
         responses = std::move(responses)](const engine::net::HttpResponse& rsp) {
            // The response functions capture a bare `this`. They are called from here alone, after
            // this test, which is what keeps those captures valid.
            AntiAddictionSDK* sdk = self.Get();
            if (sdk == nullptr) {
                return;  // the check went away with its object
            }
            // Lowered before the response functions run, because they may send the next request of
            // the chain, which raises it again. The holiday answer must not lower it while another
            // request is pending.
            if (holdsPlayer) {
                sdk->_requesting = false;
            }
            // Three outcomes: a failed request goes to OnNetworkDisconnect, an empty body to
            // OnFailed with the status as text, and any other body to OnSuessces for parsing.
            if (!rsp.Ok) {
                sdk->errorMsg = kNetErrorMsg;
                engine::Log().error("请求失败：{}url:{}", rsp.Error, url);
                if (responses.OnNetworkDisconnect) {
                    responses.OnNetworkDisconnect();
                }
            } else if (rsp.Body.empty()) {
                sdk->errorMsg = "empty answer";
                engine::Log().error("系统错误：{}", sdk->errorMsg);
                if (responses.OnFailed) {
                    responses.OnFailed(sdk->errorMsg, std::to_string(rsp.Status));
                }
            } else if (responses.OnSuessces) {
                responses.OnSuessces(rsp.Body);
            }
        });
}

// First link of the chain. The entered values are captured by copy, since the answer arrives after
// the caller's strings may be gone, and become the members only once the service accepts them.
void AntiAddictionSDK::Realname(const std::string& idname, const std::string& idcard,
                                const std::string& user_id, StateCallback callBack) {
    HttpResponces responses;
    responses.OnSuessces = [this, idname, idcard, user_id, callBack](const std::string& body) {
        const realname::AuthAnswer answer = realname::ParseAuthAnswer(body);
        if (answer.Error.Failed) {
            engine::Log().error("AntiAddictionSDK: the authentication answer is unreadable: {}",
                                answer.Error.Why);
            errorMsg = kNetErrorMsg;
            callBack(StateCode::Jsonerror);
        } else if (answer.Code == realname::kCodeAccepted) {
            idName = idname;
            // The captured copy hides the member of the same name, hence `this->`.
            this->idcard = idcard;
            _identityAccepted = true;
            // Cleared so that SaveCash writes the identity just accepted, even if an earlier one
            // was already stored.
            _identityStored = false;
            SaveCash();
            // Acceptance alone does not finish the check: `callBack` is passed on and hears
            // nothing until the age is known.
            SendRealnameInfo(user_id, callBack);
        } else if (answer.Code == realname::kCodeBusy) {
            errorMsg = kBusyMsg;
            callBack(StateCode::ServerWorksError);
        } else {
            errorMsg = kParamErrorMsg;
            callBack(StateCode::Paramerror);
        }
    };
    responses.OnFailed = [callBack](const std::string&, const std::string&) {
        callBack(StateCode::Paramerror);
    };
    responses.OnNetworkDisconnect = [callBack] { callBack(StateCode::Neterror); };
    Request(ServiceSettings::Current().RealName.AuthPath, true,
            {{"idname", idname}, {"idcard", idcard}, {"user_id", user_id}}, std::move(responses));
}

void AntiAddictionSDK::SendRealnameInfo(const std::string& user_id, StateCallback callBack) {
    HttpResponces responses;
    responses.OnSuessces = [this, callBack](const std::string& body) {
        const realname::StatusAnswer answer = realname::ParseStatusAnswer(body);
        if (answer.Error.Failed) {
            engine::Log().error("AntiAddictionSDK: the status answer is unreadable: {}",
                                answer.Error.Why);
            errorMsg = kNetErrorMsg;
            callBack(StateCode::Jsonerror);
            return;
        }
        age = answer.Age;
        // An age of 17 goes on to the play-time decision, 18 counts as adult.
        if (age < 18) {
            StartTimeTick(callBack);
            return;
        }
        isaAdult = 1;
        engine::PrefStore& prefs = engine::PrefStore::Default();
        // Saved at once, so the next RealNameAuth finds the flag and skips the whole chain.
        prefs.SetInt(AdultKey, 1);
        prefs.Save();
        callBack(StateCode::Success);
    };
    responses.OnFailed = [callBack](const std::string&, const std::string&) {
        callBack(StateCode::Paramerror);
    };
    responses.OnNetworkDisconnect = [callBack] { callBack(StateCode::Neterror); };
    Request(ServiceSettings::Current().RealName.StatusPath, true, {{"user_id", user_id}},
            std::move(responses));
}

// Picks the clock for the decision: the device's when isLoaclTime is set, otherwise the service's.
// If that request fails or its answer is empty or unreadable, NTPMgr's time stands in, so a
// decision is still reached.
void AntiAddictionSDK::StartTimeTick(StateCallback callBack) {
    if (isLoaclTime) {
        const int64_t now = DeviceUnixSec();
        ChildIsCanplay(ConvertTimeStampToDateTime(now * 1000), now, callBack);
        return;
    }
    auto networkTime = [this, callBack] {
        const int64_t now = NTPMgr::Instance().GetCurNTPTimeStampSec();
        ChildIsCanplay(ConvertTimeStampToDateTime(now * 1000), now, callBack);
    };
    HttpResponces responses;
    responses.OnSuessces = [this, callBack, networkTime](const std::string& body) {
        const realname::TimeAnswer answer = realname::ParseTimeAnswer(body);
        if (answer.Error.Failed) {
            engine::Log().error("解析错误：{}", answer.Error.Why);
            networkTime();
            return;
        }
        // The service answers in milliseconds; the judged moment is also passed on in whole
        // seconds, the unit of the deadline.
        ChildIsCanplay(ConvertTimeStampToDateTime(answer.UnixMs), answer.UnixMs / 1000, callBack);
    };
    responses.OnFailed = [networkTime](const std::string&, const std::string&) { networkTime(); };
    responses.OnNetworkDisconnect = networkTime;
    Request(ServiceSettings::Current().RealName.TimePath, false, {}, std::move(responses));
}

void AntiAddictionSDK::ChildIsCanplay(LocalDateTime t, int64_t unixSec, StateCallback callBack) {
    IsHoliday();
    const playtime::Verdict verdict = playtime::Judge(t);
    if (!verdict.MayPlay) {
        callBack(StateCode::IsChild);
        return;
    }
    // The end of the hour as a span from the moment judged, laid onto the trusted clock: the
    // service's clock may differ from it, moving the device clock moves neither.
    const int64_t left = verdict.DeadlineUnixSec - unixSec;
    // Reported before the deadline is set, so that if no time is left the child screen comes up
    // after the success handling rather than being followed by it.
    callBack(StateCode::Success);
    // Example: judged at second 1000 with the end at 2800, `left` is 1800; if the trusted clock
    // reads 1030, the deadline is 2830. A negative span counts as 0, and the check below then ends
    // play at once.
    _childDeadline = TrustedNowSec() + std::max<int64_t>(left, 0);
    engine::Log().info("AntiAddictionSDK: a minor may play for {} s more", left);
    CheckChildDeadline();
}

// Returns nothing despite its name: the answer is parsed just to log an unreadable one.
void AntiAddictionSDK::IsHoliday() {
    HttpResponces responses;
    responses.OnSuessces = [](const std::string& body) {
        const realname::HolidayAnswer answer = realname::ParseHolidayAnswer(body);
        if (answer.Error.Failed) {
            engine::Log().error("解析错误：{}", answer.Error.Why);
        }
    };
    // Asked on every decision and never part of it: it does not hold up the player's requests.
    Request(ServiceSettings::Current().RealName.HolidayPath, true, {}, std::move(responses), false);
}

void AntiAddictionSDK::SaveCash() {
    if (!_identityAccepted || _identityStored) {
        return;  // only an identity the service accepted is kept, and only once
    }
    // Without this test, an identity still in memory could be written back after the player
    // deleted the account.
    if (SaveSys::Instance().HasDeletedAll()) {
        engine::Log().info("AntiAddictionSDK: the account was deleted; the identity is not kept");
        return;
    }
    // A false result leaves the flag down, so the next pause or loss of focus tries again.
    _identityStored = IdentityVault::Store({idName, idcard});
}

void AntiAddictionSDK::GetCash() {
    const RealNameIdentity identity = IdentityVault::Load();
    idName = identity.Name;
    idcard = identity.Card;
    // A loaded identity counts as accepted and stored, so SaveCash has nothing to write until the
    // service accepts one again.
    _identityAccepted = _identityStored = !identity.Empty();
}

LocalDateTime AntiAddictionSDK::ConvertTimeStampToDateTime(int64_t ms) {
    return playtime::ToLocal(ms);
}

void AntiAddictionSDK::CheckChildDeadline() {
    // Zero means no deadline is running, as for adults and before a decision. Play ends in the
    // very second the deadline is reached.
    if (_childDeadline == 0 || TrustedNowSec() < _childDeadline) {
        return;
    }
    // Cleared first, so the child screen is raised once and not again on each Update.
    _childDeadline = 0;
    engine::Log().info("小孩的时间到了！");
    AntiAddictionUIMgr& ui = AntiAddictionUIMgr::GetInstance();
    ui.Init();
    ui.IsOnChild();
}

void AntiAddictionSDK::Update() {
    CheckChildDeadline();
}

void AntiAddictionSDK::OnApplicationPause(bool paused) {
    if (paused) {
        SaveCash();
    } else {
        // Time may have run out while the application was paused, so the deadline is tested on
        // resume without waiting for the next Update.
        CheckChildDeadline();
    }
}

void AntiAddictionSDK::OnApplicationFocus(bool focused) {
    if (!focused) {
        SaveCash();
    } else {
        CheckChildDeadline();
    }
}

void AntiAddictionSDK::OnDestroy() {
    ForgetKeptService(InstanceSlot(), this);
}

// Forwards to the shared instance. `onMayPlay` runs at most once: immediately when no check is
// needed, otherwise after a successful answer, and not at all while the player is refused.
void RealNameAgeCheck::RealNameAuth(const std::string& userId, std::function<void()> onMayPlay) {
    AntiAddictionSDK::Instance().RealNameAuth(userId, std::move(onMayPlay));
}

}  // namespace game
