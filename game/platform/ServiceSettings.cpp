// Platform service settings from the build settings record, and the credentials file.
#include "game/platform/ServiceSettings.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <memory>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/io/AppDirs.h"
#include "engine/resources/Resources.h"

namespace game {

namespace {

using Json = nlohmann::json;

// Copies typed members out of a parsed JSON object into fields that already hold their defaults,
// so a missing or mistyped member leaves its field as it was. Load uses it for the settings record
// and LoadServiceCredentials for the credentials file; both parse first and check for an object
// before building one.
class Reader {
public:
    Reader(const Json& object, std::string where) : _object(object), _where(std::move(where)) {}

    template <class T>
    void Read(const char* key, T& out) const {
        const auto it = _object.find(key);
        // A JSON null counts as absent: "TimeoutMs": null leaves 15000 in place without a log
        // line.
        if (it == _object.end() || it->is_null()) {
            return;
        }
        // get throws before the assignment happens, so a string under "TimeoutMs" is logged and
        // the field stays 15000.
        try {
            out = it->get<T>();
        } catch (const Json::exception&) {
            engine::Log().error(
                "ServiceSettings: BuildConfig \"{}.{}\" has the wrong type; "
                "keeping the default",
                _where, key);
        }
    }
    // A member object, or none (logged when present but not an object).
    const Json* Object(const char* key) const {
        const auto it = _object.find(key);
        if (it == _object.end() || it->is_null()) {
            return nullptr;
        }
        if (!it->is_object()) {
            engine::Log().error("ServiceSettings: BuildConfig \"{}.{}\" is not an object", _where,
                                key);
            return nullptr;
        }
        // Points into the parsed document, so it is valid only while that document lives.
        return &*it;
    }

private:
    // Held by reference: the JSON value must outlive the reader.
    const Json& _object;
    std::string _where;
};

std::unique_ptr<ServiceSettings>& Slot() {
    static std::unique_ptr<ServiceSettings> current;
    return current;
}

}  // namespace

// Each early return hands back the defaults built on the first line. AllowLoopbackHttp is not read
// here, so a settings record cannot turn it on.
ServiceSettings ServiceSettings::Load() {
    ServiceSettings settings;
    const auto text = engine::Resources::LoadText(BuildConfig::kResourcePath);
    if (!text) {
        return settings;
    }
    // With exceptions turned off, broken text gives a discarded value, which is not an object, so
    // the next check covers both cases.
    const Json root = Json::parse(*text, nullptr, false);
    if (!root.is_object()) {
        return settings;  // the build settings owner reports a broken record
    }
    const Reader top(root, "");
    const Json* services = top.Object(kMember);
    if (services == nullptr) {
        return settings;
    }
    const Reader s(*services, kMember);
    s.Read("ClockGuard", settings.ClockGuard);
    s.Read("CaFile", settings.CaFile);
    s.Read("CredentialsFile", settings.CredentialsFile);
    s.Read("StoreServiceUrl", settings.StoreServiceUrl);
    if (const Json* realName = s.Object("RealName")) {
        // The prefix makes a log line name the full path, such as "Services.RealName.TimeoutMs".
        const Reader r(*realName, std::string(kMember) + ".RealName");
        r.Read("BaseUrl", settings.RealName.BaseUrl);
        r.Read("AuthPath", settings.RealName.AuthPath);
        r.Read("StatusPath", settings.RealName.StatusPath);
        r.Read("HolidayPath", settings.RealName.HolidayPath);
        r.Read("TimePath", settings.RealName.TimePath);
        r.Read("TimeoutMs", settings.RealName.TimeoutMs);
    }
    return settings;
}

ServiceSettings& ServiceSettings::Current() {
    if (!Slot()) {
        Slot() = std::make_unique<ServiceSettings>(Load());
    }
    return *Slot();
}

// Replaces the stored object, so a reference obtained earlier from Current() dangles afterwards;
// the same goes for ResetCurrent.
void ServiceSettings::SetCurrent(ServiceSettings settings) {
    Slot() = std::make_unique<ServiceSettings>(std::move(settings));
}

void ServiceSettings::ResetCurrent() {
    Slot().reset();
}

// Nothing is cached: every call with a configured path opens the file again, so an edited file
// takes effect at the next sign-in.
ServiceCredentials LoadServiceCredentials(const ServiceSettings& settings) {
    ServiceCredentials credentials;
    if (settings.CredentialsFile.empty()) {
        return credentials;
    }
    std::filesystem::path file = settings.CredentialsFile;
    // With a data folder of "/data", "keys.json" becomes "/data/keys.json"; an absolute path is
    // used as it is.
    if (file.is_relative()) {
        file = engine::AppDirs::DataDir() / file;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        engine::Log().error("ServiceSettings: the credentials file {} cannot be read",
                            file.string());
        return credentials;
    }
    std::ostringstream text;
    text << in.rdbuf();
    const Json json = Json::parse(text.str(), nullptr, false);
    if (!json.is_object()) {
        engine::Log().error("ServiceSettings: the credentials file {} is not a JSON object",
                            file.string());
        return credentials;
    }
    // Only the file name serves as the label, so a wrong type is logged by file and key, without
    // the value.
    const Reader r(json, file.filename().string());
    r.Read("game_id", credentials.GameId);
    r.Read("game_secret", credentials.GameSecret);
    r.Read("store_client_id", credentials.StoreClientId);
    r.Read("store_client_token", credentials.StoreClientToken);
    return credentials;
}

}  // namespace game
