// The cross-promotion settings from the build settings record, and the names derived from them.
#include "game/promo/ECPDef.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <utility>

#include "engine/core/Log.h"
#include "engine/io/AppDirs.h"
#include "engine/resources/Resources.h"
#include "game/promo/ECPGameList.h"

namespace game {

namespace {

// Loads the cross-promotion settings and derives the panel's addresses, download requests and
// cache paths from them. One static optional holds the settings for the whole program: Settings
// fills it on first use, SetSettings overwrites it, and Reset empties it so that the next use
// loads "BuildConfig" again. The other ECPDef methods here get their values through Settings. A
// reference obtained from it points into that optional, so it must not be kept across SetSettings
// or Reset.
std::optional<ECPSettings>& Current() {
    static std::optional<ECPSettings> settings;
    return settings;
}

// The URL builders join by plain concatenation: without the slash, a root ending in "promo" would
// give "promogame-list.json". An empty root stays empty, so an unset address does not turn into
// "/".
void EndWithSlash(std::string& url) {
    if (!url.empty() && url.back() != '/') {
        url += '/';
    }
}

// The names are the keys looked up inside "ECPChannelPageUrls". A key missing from this table is
// ignored, and its channel gets the home page from NextTipUrl.
const std::pair<const char*, ChannelType> kPageChannels[] = {
    {"TapTap", ChannelType::TapTap},       {"HaoYouKuaibao", ChannelType::HaoYouKuaibao},
    {"MoMoYu", ChannelType::MoMoYu},       {"KuKuPao", ChannelType::KuKuPao},
    {"C4399", ChannelType::C4399},         {"C233", ChannelType::C233},
    {"YouHaoDuo", ChannelType::YouHaoDuo},
};

// A link setting that is not an http(s) address would be opened by nobody; say so once here.
void ReadLink(const nlohmann::json& json, const char* key, std::string& out) {
    const auto it = json.find(key);
    // Absent and null both count as not set and are not logged. As on the error paths below, `out`
    // keeps its previous value.
    if (it == json.end() || it->is_null()) {
        return;
    }
    if (!it->is_string()) {
        engine::Log().error("ECPDef: BuildConfig \"{}\" is not a string", key);
        return;
    }
    const std::string value = it->get<std::string>();
    if (!value.empty() && !engine::net::IsWebLink(value)) {
        engine::Log().error("ECPDef: BuildConfig \"{}\" is not an http(s) address", key);
        return;
    }
    out = value;
}

}  // namespace

ECPSettings ReadECPSettings(const std::string& buildConfigText) {
    ECPSettings settings;
    // The final false turns parse exceptions off; bad text comes back as a discarded value, tested
    // next.
    const auto json = nlohmann::json::parse(buildConfigText, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        return settings;  // the build settings owner reports a broken record
    }
    ReadLink(json, "ECPRootUrl", settings.RootUrl);
    EndWithSlash(settings.RootUrl);
    ReadLink(json, "ECPHomePageUrl", settings.HomePageUrl);
    ReadLink(json, "ECPIosDeveloperUrl", settings.IosDeveloperUrl);
    // A file path, so it is read directly: the http(s) check in ReadLink would refuse it.
    if (const auto it = json.find("ECPCaFile"); it != json.end() && it->is_string()) {
        settings.CaFile = it->get<std::string>();
    }
    if (const auto it = json.find("ECPChannelPageUrls"); it != json.end() && !it->is_null()) {
        if (!it->is_object()) {
            engine::Log().error("ECPDef: BuildConfig \"ECPChannelPageUrls\" is not an object");
        } else {
            for (const auto& [name, channel] : kPageChannels) {
                std::string url;
                ReadLink(*it, name, url);
                // A page that is missing or was refused leaves no map entry.
                if (!url.empty()) {
                    settings.ChannelPageUrls[channel] = url;
                }
            }
        }
    }
    // CacheDir is not read from the record, so it stays empty here and the cache goes to the data
    // folder unless SetSettings names another.
    return settings;
}

const ECPSettings& ECPDef::Settings() {
    // When the text cannot be loaded, empty settings are stored just the same, so the load is not
    // tried again until Reset.
    if (!Current()) {
        const auto text = engine::Resources::LoadText("BuildConfig");
        Current() = text ? ReadECPSettings(*text) : ECPSettings{};
    }
    return *Current();
}

void ECPDef::SetSettings(ECPSettings settings) {
    EndWithSlash(settings.RootUrl);
    Current() = std::move(settings);
}

void ECPDef::Reset() {
    Current().reset();
}

std::string ECPDef::ListUrl() {
    return RootUrl() + kListFile;
}

std::string ECPDef::IconUrl(const ECPGameItemInfo& info) {
    return RootUrl() + info.Code + "-icon.png";
}

std::string ECPDef::BannerUrl(const ECPGameItemInfo& info) {
    return RootUrl() + info.Code + "-banner.png";
}

engine::net::HttpRequest ECPDef::Request(const std::string& url, long timeoutMs, size_t maxBytes) {
    engine::net::HttpRequest request;
    request.Url = url;
    request.TimeoutMs = timeoutMs;
    // Connecting gets at most 5 seconds of the total: an image's 15000 ms gives 5000 here, while a
    // limit of 3000 would stay 3000.
    request.ConnectTimeoutMs = std::min(timeoutMs, 5000L);
    request.MaxBodyBytes = maxBytes;
    request.MaxRedirects = kMaxRedirects;
    request.CaFile = Settings().CaFile;
    return request;
}

std::filesystem::path ECPDef::CacheDir() {
    const auto& dir = Settings().CacheDir;
    return dir.empty() ? engine::AppDirs::DataDir() : dir;
}

std::filesystem::path ECPDef::ListCachePath() {
    return CacheDir() / kListCacheFile;
}

// Code "abc" with Seq 12 gives "abc-icon12.png", while IconUrl asks for "abc-icon.png". A raised
// Seq therefore misses the old cached file and leads to a new download.
std::filesystem::path ECPDef::IconCachePath(const ECPGameItemInfo& info) {
    return CacheDir() / (info.Code + "-icon" + std::to_string(info.Seq) + ".png");
}

std::filesystem::path ECPDef::BannerCachePath(const ECPGameItemInfo& info) {
    return CacheDir() / (info.Code + "-banner" + std::to_string(info.Seq) + ".png");
}

std::string ECPDef::NextTipUrl(ChannelType channel, bool onIos) {
    const ECPSettings& settings = Settings();
    if (onIos) {
        return settings.IosDeveloperUrl.empty() ? settings.HomePageUrl : settings.IosDeveloperUrl;
    }
    const auto it = settings.ChannelPageUrls.find(channel);
    // An entry can be present but empty when the settings came through SetSettings, so both cases
    // fall back to the home page, which may itself be empty.
    return it == settings.ChannelPageUrls.end() || it->second.empty() ? settings.HomePageUrl
                                                                      : it->second;
}

std::string ECPDef::GameUrl(const ECPGameItemInfo& info, ChannelType channel, bool onIos) {
    const std::string& link = info.LinkFor(channel, onIos);
    return link.empty() ? Settings().HomePageUrl : link;
}

}  // namespace game
