// Game-wide helpers: the build's channel questions (and, from the service host, delayed calls).
#pragma once

#include <memory>
#include <string>

#include "game/core/BuildConfig.h"

namespace game {

class GUtil {
public:
    // The cached settings, loaded when the cache is empty; none without a usable resource.
    // Shared, so a caller's copy stays valid when a channel query releases the cache.
    static std::shared_ptr<const BuildConfig> GetBuildConfig();
    // Exactly "Taptap" (letter case matters). Releases the cached settings.
    static bool ChannelIsTapTap();
    // Exactly "douyin2". Releases the cached settings.
    static bool ChannelIsDouYinPublisher();
    // Reads the settings afresh; None for a missing record, a null or an unknown channel.
    static ChannelType GetChannelType();
    static std::string GetChannelName();
    // The display name; "" for None and for values outside the enumeration.
    static std::string GetChannelName(ChannelType channelType);

private:
    static std::shared_ptr<const BuildConfig>& Channel();
};

}  // namespace game
