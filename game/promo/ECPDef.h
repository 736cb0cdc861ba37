// Where the cross-promotion panel finds its list, images and links, and where it caches them.
// Every address is a build setting ("BuildConfig"), so tests point the panel at a local server.
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "engine/net/Http.h"
#include "game/core/BuildConfig.h"

namespace game {

struct ECPGameItemInfo;

struct ECPSettings {
    // The web storage folder holding "game-list.json" and the images; ends with "/".
    std::string RootUrl;
    // The maker's home page: the fallback of every link.
    std::string HomePageUrl;
    // The maker's developer page on the iOS store (the tip button on iOS).
    std::string IosDeveloperUrl;
    // The tip button's page per channel (channels TapTap to YouHaoDuo).
    std::map<ChannelType, std::string> ChannelPageUrls;
    // Extra trust anchors for the storage's certificate (PEM); empty: the system's.
    std::string CaFile;
    // Cached list and images; empty: the user data folder.
    std::filesystem::path CacheDir;
};

class ECPDef {
public:
    static constexpr const char* kListFile = "game-list.json";
    static constexpr const char* kListCacheFile = "ecp_game_list.json";
    static constexpr long kListTimeoutMs = 5000;
    static constexpr long kImageTimeoutMs = 15000;
    static constexpr size_t kImageMaxBytes = 2 * 1024 * 1024;
    static constexpr int kMaxRedirects = 3;
    // Pictures larger than the rows show them (twice the drawn size) are refused undecoded.
    static constexpr int kIconMaxSide = 440;
    static constexpr int kBannerMaxWidth = 1944;
    static constexpr int kBannerMaxHeight = 1104;

    // Read from "BuildConfig" on first use: "ECPRootUrl", "ECPHomePageUrl",
    // "ECPIosDeveloperUrl", "ECPChannelPageUrls" (an object keyed "TapTap", "HaoYouKuaibao",
    // "MoMoYu", "KuKuPao", "C4399", "C233", "YouHaoDuo") and "ECPCaFile". Unusable values are
    // logged and left empty.
    static const ECPSettings& Settings();
    // Replaces the settings (tests); a RootUrl without its final "/" gets one.
    static void SetSettings(ECPSettings settings);
    // Back to the build settings on next use.
    static void Reset();

    static std::string RootUrl() { return Settings().RootUrl; }
    static std::string ListUrl();
    static std::string IconUrl(const ECPGameItemInfo& info);
    static std::string BannerUrl(const ECPGameItemInfo& info);

    // A download with the panel's limits: verified https, at most 3 redirects, the time-out and
    // size cap given.
    static engine::net::HttpRequest Request(const std::string& url, long timeoutMs,
                                            size_t maxBytes);

    static std::filesystem::path CacheDir();
    static std::filesystem::path ListCachePath();
    // "<Code>-icon<Seq>.png" and "<Code>-banner<Seq>.png"; the list reader only lets through
    // codes that are plain tokens, so these never leave the cache folder.
    static std::filesystem::path IconCachePath(const ECPGameItemInfo& info);
    static std::filesystem::path BannerCachePath(const ECPGameItemInfo& info);

    // The tip button's link: the iOS developer page on iOS, else the channel's page, else the
    // home page.
    static std::string NextTipUrl(ChannelType channel, bool onIos);
    // A row's link: the game's store link for the channel, else the home page.
    static std::string GameUrl(const ECPGameItemInfo& info, ChannelType channel, bool onIos);
};

// The settings record's reader, apart so tests can feed it text.
ECPSettings ReadECPSettings(const std::string& buildConfigText);

}  // namespace game
