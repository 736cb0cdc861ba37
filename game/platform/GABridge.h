// The device user id shared by analytics and the real-name check: eight random bytes made once
// per installation and kept in the preference store. Logs only ever show it masked. Also the
// analytics service's start-up and events; on the desktop events go to the analytics file.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <map>
#include <string>
#include <string_view>

namespace game {

class GABridge {
public:
    static constexpr const char* UserIdKey = "addUserId";

    // The stored id, or a fresh one (upper-case hexadecimal pairs joined by "-", 23
    // characters) stored at once.
    static std::string GetAddtictionUserId();
    static std::string GetUserId() { return GetAddtictionUserId(); }

    // The id the last GetAddtictionUserId() answered.
    static std::string addUserId;
    std::map<std::string, std::string> events;

    // Hands the platform's analytics key (phones) to the native library.
    void InitGASdk();
    void InitUMSdk(const std::string& key);
    void SetGALogEnable(bool enable);

    // Line fields of every event (SdkMgr keeps them current).
    std::string Channel;
    std::string UserId;

    // Each sends nothing when the event id is empty.
    void SendEvent(const std::string& eId, const std::string& eLabel);
    void SendEvent(const std::string& eId, const char* eLabel) {
        SendEvent(eId, std::string(eLabel != nullptr ? eLabel : ""));
    }
    void SendEvent(const std::string& eId, const std::map<std::string, std::string>& attributes);
    // An object serialised to JSON and sent as the label.
    void SendEvent(const std::string& eId, const nlohmann::json& attributes);
    void SendPageEvent(const std::string& pageName, int flag);
};

// `id` with every character but the last four replaced by '*' (all of a text of four or
// fewer), so a log line tells ids apart without giving one away.
std::string MaskedId(std::string_view id);

}  // namespace game
