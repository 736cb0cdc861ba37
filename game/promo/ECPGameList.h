// The maker's game list as the web storage publishes it ("game-list.json"): one record per game
// with its issue number, version and store links, read defensively because it comes from the
// network and names files in the cache.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/core/BuildConfig.h"
#include "game/core/SaveRecord.h"

namespace game {

struct ECPGameItemInfo {
    std::string Code;
    int Seq = 0;
    std::string Name;
    int Version = 0;
    std::string TapTapUrl;
    std::string IosStoreUrl;
    std::string KuaiBaoUrl;
    std::string MoMoYuUrl;
    std::string KuKuPaoUrl;
    std::string C4399Url;
    std::string YouHaoDuoUrl;
    std::string C233Url;

    // The store link for `channel` (the iOS link on iOS); "" when the channel has none.
    const std::string& LinkFor(ChannelType channel, bool onIos) const;
};
VALDRIX_SAVE_RECORD(ECPGameItemInfo, Code, Seq, Name, Version, TapTapUrl, IosStoreUrl, KuaiBaoUrl,
                    MoMoYuUrl, KuKuPaoUrl, C4399Url, YouHaoDuoUrl, C233Url)

struct ECPGameList {
    std::vector<ECPGameItemInfo> GameList;

    // Highest issue first; equal issues keep their order in the file.
    void SortBySeq();
    // The newest issue: the highest `Seq` (0 without entries). Lists with gaps or duplicate
    // numbers are common, so the count of entries would name the wrong issue.
    int GetMaxSeq() const;
};

// The largest list the panel accepts, downloaded or cached.
inline constexpr size_t kECPListMaxBytes = 256 * 1024;

// A code names cache files, so only a short plain token is accepted.
bool IsSafeECPCode(std::string_view code);

// Reads a list text. Entries that are not objects, have a field of the wrong type or a code
// that is not a plain token are skipped with a log line; store links that are not http(s) are
// dropped (logged), so the row falls back to the maker's home page. None, with the reason in
// `why`, for text over the size cap or not a JSON object with a "GameList" list. The answer is
// sorted by `SortBySeq`.
std::optional<ECPGameList> ParseECPGameList(std::string_view text, std::string* why);

}  // namespace game
