// Fuzzes the cross-promotion game list reader with arbitrary downloaded text: it must never
// crash, and every game it lets through must have a code that names a file inside the cache
// folder, only http(s) links, and a place in newest-first order.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/net/Http.h"
#include "game/promo/ECPDef.h"
#include "game/promo/ECPGameList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        engine::SetConsoleLogLevel(spdlog::level::off);
        game::ECPSettings settings;
        settings.RootUrl = "https://cdn.example.com/ecp/";
        settings.CacheDir = "/cache";
        game::ECPDef::SetSettings(settings);
        return true;
    }();
    (void)ready;
    std::string why;
    const auto list =
        game::ParseECPGameList(std::string_view(reinterpret_cast<const char*>(data), size), &why);
    if (!list) {
        return 0;
    }
    const auto& games = list->GameList;
    for (size_t i = 0; i < games.size(); ++i) {
        const auto& game = games[i];
        if (!game::IsSafeECPCode(game.Code) || (i > 0 && games[i - 1].Seq < game.Seq)) {
            std::abort();
        }
        for (const auto& path :
             {game::ECPDef::IconCachePath(game), game::ECPDef::BannerCachePath(game)}) {
            if (path.parent_path() != "/cache") {
                std::abort();
            }
        }
        for (const std::string* link :
             {&game.TapTapUrl, &game.IosStoreUrl, &game.KuaiBaoUrl, &game.MoMoYuUrl,
              &game.KuKuPaoUrl, &game.C4399Url, &game.YouHaoDuoUrl, &game.C233Url}) {
            if (!link->empty() && !engine::net::IsWebLink(*link)) {
                std::abort();
            }
        }
    }
    if (!games.empty() && list->GetMaxSeq() != games.front().Seq) {
        std::abort();
    }
    return 0;
}
