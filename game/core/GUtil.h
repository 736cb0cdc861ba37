// Game-wide helpers: the build's channel questions and the service host's delayed call.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Handle.h"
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

    // Runs `handler` once after `delaySec` seconds through a tween on `delayVar`:
    // `ingnoreTS` true counts real time, false scaled game time. Not cancellable; with an
    // `owner`, the call is dropped once that component is destroyed.
    static void DelayCall(float delaySec, std::function<void()> handler, bool ingnoreTS,
                          engine::ComponentId owner = {});

    // Dummy value the delay tweens drive; its value has no meaning.
    static int delayVar;

private:
    static std::shared_ptr<const BuildConfig>& Channel();
};

}  // namespace game
