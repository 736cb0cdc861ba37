// The cross-promotion panel's downloads and cached files: downloads run on the shared HTTP
// workers and are awaited by the panel's routines; cache files are read with a size cap and
// written whole (temporary name, then rename).
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/net/Http.h"
#include "game/promo/ECPGameList.h"

namespace game {

// One download in flight; `Done` turns true on the main thread with the answer in `Response`.
struct ECPDownload {
    bool Done = false;
    engine::net::HttpResponse Response;
};
std::shared_ptr<ECPDownload> StartECPDownload(engine::net::HttpRequest request);

// The file's bytes; none when it is missing, empty or larger than `maxBytes` (that last
// logged). Never throws.
std::optional<std::string> ReadECPCacheFile(const std::filesystem::path& path, size_t maxBytes);
// Writes `bytes` whole, creating the folder; false (logged) when it could not.
bool WriteECPCacheFile(const std::filesystem::path& path, std::string_view bytes);
void RemoveECPCacheFile(const std::filesystem::path& path);

// Parses a list text, logging as the panel always has: "ECP UnJsonData Error! Null json" for an
// empty text, "ECP UnJsonData Error!" and the start of the text for one that is no list.
std::optional<ECPGameList> UnJsonData(std::string_view text);

// The list the panel shows after the list download: the downloaded list when it holds at least
// one game (it then replaces the cache), else the cached list when that holds one, else none.
// A failed download logs "ECP Get game-list.json Error!", the error and the address. An HTML
// page, an empty body or an empty list never replaces a good cache.
std::optional<ECPGameList> ResolveECPGameList(const engine::net::HttpResponse& download,
                                              const std::string& url);

}  // namespace game
