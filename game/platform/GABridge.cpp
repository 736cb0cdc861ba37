// Device user id: made from the system's cryptographic random source; analytics events.
#include "game/platform/GABridge.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <random>

#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"
#include "game/core/GUtil.h"
#include "game/core/RuntimePlatform.h"
#include "game/core/SaveSys.h"
#include "game/platform/AnalyticsLog.h"
#include "game/platform/QuenloBridge.h"

namespace game {

// Keeps one device id and passes analytics on to the event log or the phone's native library.
// GetAddtictionUserId reads the id from the preference store or makes one, and leaves a copy in
// addUserId. InitGASdk picks the key for the running phone platform and InitUMSdk hands it over
// with the channel. The SendEvent forms end in AnalyticsLog, stamped with Channel and UserId as
// they are at that moment, so both must be set before the first event that should carry them.
std::string GABridge::addUserId;

std::string GABridge::GetAddtictionUserId() {
    engine::PrefStore& prefs = engine::PrefStore::Default();
    std::string id = prefs.GetString(UserIdKey);
    if (id.empty()) {
        std::random_device source;  // the kernel's random source on Linux
        for (int i = 0; i < 8; ++i) {
            // Takes one byte of each draw and pads it to two digits: 0x07 then 0xAB gives "07-AB".
            // Eight pairs and seven dashes make 23 characters.
            id += fmt::format("{}{:02X}", i == 0 ? "" : "-", source() & 0xFFu);
        }
        // An account being deleted gets no identity written back.
        if (!SaveSys::Instance().HasDeletedAll()) {
            prefs.SetString(UserIdKey, id);
            prefs.Save();
        }
    }
    addUserId = id;
    // A routine line that names the player: masked, and not an error, so it is not printed on
    // every launch among real failures.
    engine::Log().info("生成的秘钥：{}", MaskedId(id));
    return id;
}

std::string MaskedId(std::string_view id) {
    std::string masked(id);
    // A 23-character id gets 19 stars and keeps its last four; a text of exactly four keeps none,
    // as it would otherwise show whole.
    const size_t keep = masked.size() > 4 ? 4 : 0;
    for (size_t i = 0; i + keep < masked.size(); ++i) {
        masked[i] = '*';
    }
    return masked;
}

void GABridge::InitGASdk() {
    const auto config = GUtil::GetBuildConfig();
    if (!config) {
        return;
    }
    const RuntimePlatform platform = GetRuntimePlatform();
    if (platform == RuntimePlatform::Android) {
        InitUMSdk(config->AndroidUmengID);
    } else if (platform == RuntimePlatform::IPhonePlayer) {
        InitUMSdk(config->IOSUMengID);
    }
}

void GABridge::InitUMSdk(const std::string& key) {
    NativeBridgeObject* native = QuenloBridge::Instance().quenlobridgeHandle();
    if (native == nullptr) {
        return;
    }
    const auto config = GUtil::GetBuildConfig();
    // A build without a configured channel reports as "Umeng".
    const std::string channel = config && config->Channel ? *config->Channel : std::string("Umeng");
    native->Call("InitUmSdk", {key, channel});
}

void GABridge::SetGALogEnable(bool enable) {
    AnalyticsLog::Instance().SetLogEnabled(enable);
}

void GABridge::SendEvent(const std::string& eId, const std::string& eLabel) {
    if (eId.empty()) {
        return;
    }
    AnalyticsLog::Instance().Append({eId, eLabel, std::nullopt, Channel, UserId});
}

void GABridge::SendEvent(const std::string& eId,
                         const std::map<std::string, std::string>& attributes) {
    if (eId.empty()) {
        return;
    }
    AnalyticsLog::Instance().Append({eId, std::nullopt, attributes, Channel, UserId});
}

void GABridge::SendEvent(const std::string& eId, const nlohmann::json& attributes) {
    // Invalid UTF-8 in a value is replaced instead of making dump throw. The resulting string
    // selects the label form above, which also drops empty event ids.
    SendEvent(eId, attributes.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void GABridge::SendPageEvent(const std::string& pageName, int flag) {
    SendEvent(pageName, std::to_string(flag));
}

}  // namespace game
