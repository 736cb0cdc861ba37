// The channel questions of GUtil, answered from the build settings record.
#include <utility>

#include "game/core/GUtil.h"

namespace game {

namespace {

// `_Channel` identifiers, compared exactly.
constexpr std::pair<const char*, ChannelType> kChannels[] = {
    {"IOS", ChannelType::iOS},
    {"Taptap", ChannelType::TapTap},
    {"KuaiBao", ChannelType::HaoYouKuaibao},
    {"MoMoYu", ChannelType::MoMoYu},
    {"KuKuPao", ChannelType::KuKuPao},
    {"4399", ChannelType::C4399},
    {"233", ChannelType::C233},
    {"Youhaoduo", ChannelType::YouHaoDuo},
    {"DYMiniGame", ChannelType::DYMiniGame},
};

// A missing record answers false, the same as a different channel.
bool ChannelIs(const char* identifier) {
    auto config = GUtil::GetBuildConfig();
    return config && config->Channel == identifier;
}

}  // namespace

// The one cache slot, returned by reference so that the queries below can both fill and empty it.
std::shared_ptr<const BuildConfig>& GUtil::Channel() {
    static std::shared_ptr<const BuildConfig> channel;
    return channel;
}

// A failed load leaves the slot empty, so the next call tries again instead of remembering the
// failure.
std::shared_ptr<const BuildConfig> GUtil::GetBuildConfig() {
    if (!Channel()) {
        Channel() = BuildConfig::Load();
    }
    return Channel();
}

// The answer is taken before the reset, because ChannelIs fills the cache through GetBuildConfig.
// The next query therefore loads the record again.
bool GUtil::ChannelIsTapTap() {
    const bool result = ChannelIs("Taptap");
    Channel().reset();
    return result;
}

// This identifier has no row in kChannels, so GetChannelType gives None for the same record.
bool GUtil::ChannelIsDouYinPublisher() {
    const bool result = ChannelIs("douyin2");
    Channel().reset();
    return result;
}

ChannelType GUtil::GetChannelType() {
    // This local pointer keeps the settings alive through the reset below.
    auto config = BuildConfig::Load();
    // Releasing the asset also empties the cache that pointed at it.
    Channel().reset();
    if (!config || !config->Channel) {
        return ChannelType::None;
    }
    for (const auto& [identifier, type] : kChannels) {
        if (*config->Channel == identifier) {
            return type;
        }
    }
    return ChannelType::None;
}

// Each call loads the record and empties the cache, so keep the result if it is needed often.
std::string GUtil::GetChannelName() {
    return GetChannelName(GetChannelType());
}

// These are texts for display, not identifiers: a record with "KuaiBao" ends up here as "好游快爆".
std::string GUtil::GetChannelName(ChannelType channelType) {
    switch (channelType) {
        case ChannelType::iOS:
            return "iOS";
        case ChannelType::TapTap:
            return "TapTap";
        case ChannelType::HaoYouKuaibao:
            return "好游快爆";
        case ChannelType::MoMoYu:
            return "摸摸鱼";
        case ChannelType::KuKuPao:
            return "酷酷跑";
        case ChannelType::C4399:
            return "4399";
        case ChannelType::C233:
            return "233";
        case ChannelType::YouHaoDuo:
            return "游好多";
        case ChannelType::DYMiniGame:
            return "抖音小游戏";
        default:
            return "";
    }
}

}  // namespace game
