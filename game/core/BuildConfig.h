// The build's settings record (resource "BuildConfig"): distribution channel, SDK ids and
// permission switches, and the channels the game tells apart.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "game/core/SaveRecord.h"

namespace game {

struct BuildConfig {
    std::string BuglyID;
    std::string IOSUMengID;
    std::string AndroidUmengID;
    // Placeholders of the right shape; each build's real values are authored settings.
    std::string TopOnAndroidAppid = "a0000000000000";
    std::string TopOnIosAppid = "a0000000000000";
    std::string Appkey = "00000000000000000000000000000000";
    std::string AndroidInterstitalid;
    std::string AndroidRewardvideoid;
    std::string IOSInterstitalid;
    std::string IOSRewardvideoid;
    // Stored as "_Channel"; none when the settings hold null.
    std::optional<std::string> Channel = "Taptap";
    bool IsAntiAdd = false;
    bool CameraUsage = false;
    bool Bluetooth = false;
    bool Calendars = false;
    bool Contacts = false;
    bool Location = false;
    bool LocationAlwaysUsage = false;
    bool LocationWhenInUseUsage = false;
    bool MicrophoneUsage = false;

    static constexpr const char* kResourcePath = "BuildConfig";
    // Reads the resource; none (logged when present but unreadable) when it cannot be used.
    static std::shared_ptr<const BuildConfig> Load();
};

void to_json(save_record::Json& j, const BuildConfig& config);
void from_json(const save_record::Json& j, BuildConfig& config);

enum class ChannelType {
    None = 0,
    iOS = 1,
    TapTap = 2,
    HaoYouKuaibao = 3,
    MoMoYu = 4,
    KuKuPao = 5,
    C4399 = 6,
    C233 = 7,
    YouHaoDuo = 8,
    DYMiniGame = 9,
};

}  // namespace game
