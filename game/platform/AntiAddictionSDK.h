// The real-name and play-time check of every channel but the store's: an identity confirmed by
// the real-name web service (JSON over HTTPS), adults remembered, minors let in only from 20:00
// to 20:59 local on Friday to Sunday and sent away at 21:00:00 on the trusted clock.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "engine/scene/Component.h"
#include "game/nettime/NTPTypes.h"
#include "game/scenes/BootPlatform.h"

namespace engine::net {
struct HttpResponse;
}

namespace game {

class AntiAddictionSDK : public engine::Component {
public:
    static constexpr const char* ObjectName = "AntiAddictionSDK";
    static constexpr const char* AdultKey = "isaAdult";
    static constexpr const char* kNetErrorMsg = "网络连接失败！如果多次失败请重启游戏尝试！";
    static constexpr const char* kBusyMsg = "实名认证服务繁忙,请稍后重试";
    static constexpr const char* kParamErrorMsg = "身份证信息错误！";

    enum class StateCode {
        Neterror = 0,
        Success = 1,
        Paramerror = 2,
        Jsonerror = 3,
        IsChild = 4,
        ServerWorksError = 5,
    };
    using StateCallback = std::function<void(StateCode)>;

    // The three outcomes of one request.
    struct HttpResponces {
        std::function<void(const std::string& body)> OnSuessces;
        std::function<void(const std::string& error, const std::string& responseCode)> OnFailed;
        std::function<void()> OnNetworkDisconnect;
    };

    // The component on its kept-across-loads object, created on first access.
    static AntiAddictionSDK& Instance();
    static AntiAddictionSDK* Existing();
    // The trusted clock the child's deadline is kept on (seconds since 1970); tests set their
    // own. Empty: the network time service.
    static void SetTrustedClock(std::function<int64_t()> clock);

    // The boot gate: `callBack` runs once, when play may start.
    void RealNameAuth(const std::string& userid, std::function<void()> callBack);
    // Once only: the credentials and the cached identity.
    void Init();
    void Realname(const std::string& idname, const std::string& idcard, const std::string& user_id,
                  StateCallback callBack);
    void SendRealnameInfo(const std::string& user_id, StateCallback callBack);
    void StartTimeTick(StateCallback callBack);
    // Judges the local time `t`, which is `unixSec` in seconds since 1970.
    void ChildIsCanplay(LocalDateTime t, int64_t unixSec, StateCallback callBack);
    void IsHoliday();
    // Writes the accepted identity (sealed) unless it is stored already or the account was
    // deleted; GetCash loads it.
    void SaveCash();
    void GetCash();
    static LocalDateTime ConvertTimeStampToDateTime(int64_t ms);

    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationFocus(bool focused) override;
    void OnDestroy() override;

    int age = 16;
    bool isLoaclTime = false;
    bool isInit = false;
    std::string idName;
    std::string idcard;
    int isaAdult = 0;
    int ReConnetime = 3;
    bool reCbl = true;
    std::string userid;
    std::string errorMsg;
    std::map<std::string, std::string> clientInfo;

    // A request is on its way; another is not sent until it is answered.
    bool IsRequesting() const { return _requesting; }
    // Seconds since 1970 on the trusted clock when a minor's play ends; 0 when none is armed.
    int64_t ChildDeadline() const { return _childDeadline; }

private:
    void Request(const std::string& path, bool post,
                 const std::map<std::string, std::string>& fields, HttpResponces responses,
                 bool holdsPlayer = true);
    void OnFirstAnswer(StateCode code);
    void OnSecondAnswer(StateCode code);
    void Retry(const std::string& name, const std::string& card, const std::string& uid);
    void BlockRetries();
    void ContinueBoot();
    void CheckChildDeadline();
    int64_t TrustedNowSec() const;

    std::function<void()> _callBack;  // taken out when it runs: the boot goes on once
    bool _requesting = false;
    bool _identityStored = false;  // the cached identity is the accepted one, on disk
    bool _identityAccepted = false;
    int64_t _childDeadline = 0;
};

// The boot's age check on the real-name service.
class RealNameAgeCheck : public IAgeCheck {
public:
    void RealNameAuth(const std::string& userId, std::function<void()> onMayPlay) override;
};

}  // namespace game
