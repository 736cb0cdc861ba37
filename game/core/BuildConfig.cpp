// Build settings record: JSON form and loading from the assets.
#include "game/core/BuildConfig.h"

#include "engine/core/Log.h"
#include "engine/resources/Resources.h"

namespace game {

// One field per line; the formatter would pack these macro lists unreadably.
// clang-format off
#define VALDRIX_BUILD_CONFIG_FIELDS(X) \
    X(BuglyID)                         \
    X(IOSUMengID)                      \
    X(AndroidUmengID)                  \
    X(TopOnAndroidAppid)               \
    X(TopOnIosAppid)                   \
    X(Appkey)                          \
    X(AndroidInterstitalid)            \
    X(AndroidRewardvideoid)            \
    X(IOSInterstitalid)                \
    X(IOSRewardvideoid)

// Both lists take a macro X. to_json and from_json each define X, expand the two lists with it and
// undefine it, so a member added to a list is both written and read. X(Location) in to_json
// becomes WriteField(j, "Location", config.Location): the member name is the JSON key, and
// renaming a member changes the stored form.
#define VALDRIX_BUILD_CONFIG_SWITCHES(X) \
    X(IsAntiAdd)                         \
    X(CameraUsage)                       \
    X(Bluetooth)                         \
    X(Calendars)                         \
    X(Contacts)                          \
    X(Location)                          \
    X(LocationAlwaysUsage)               \
    X(LocationWhenInUseUsage)            \
    X(MicrophoneUsage)
// clang-format on

void to_json(save_record::Json& j, const BuildConfig& config) {
    // Starts from an empty object so that nothing j held before is left among the fields.
    j = save_record::Json::object();
#define X(field) save_record::WriteField(j, #field, config.field);
    VALDRIX_BUILD_CONFIG_FIELDS(X)
    // The member keeps its authored name; a C++ name may not start with "_" and a capital.
    save_record::WriteField(j, "_Channel", config.Channel);
    VALDRIX_BUILD_CONFIG_SWITCHES(X)
#undef X
}

void from_json(const save_record::Json& j, BuildConfig& config) {
#define X(field) save_record::ReadField(j, #field, config.field);
    VALDRIX_BUILD_CONFIG_FIELDS(X)
    save_record::ReadField(j, "_Channel", config.Channel);
    VALDRIX_BUILD_CONFIG_SWITCHES(X)
#undef X
}

std::shared_ptr<const BuildConfig> BuildConfig::Load() {
    auto text = engine::Resources::LoadText(kResourcePath);
    // A missing resource returns null with no log line here, unlike a broken one.
    if (!text) {
        return nullptr;
    }
    try {
        auto j = save_record::Json::parse(*text);
        // Text such as [] or 3 is valid JSON and parses without an exception, so it needs its own
        // test. The throw lands in the catch below, which gives it the same log line as a syntax
        // error.
        if (!j.is_object()) {
            throw std::invalid_argument("expected a JSON object, found " +
                                        std::string(j.type_name()));
        }
        // Begins with the defaults from the struct, which from_json then works on.
        auto config = std::make_shared<BuildConfig>();
        from_json(j, *config);
        return config;
    } catch (const std::exception& e) {
        engine::Log().error("BuildConfig: {} is not a valid settings record: {}",
                            engine::Resources::Resolve(kResourcePath).string(), e.what());
        return nullptr;
    }
}

}  // namespace game
