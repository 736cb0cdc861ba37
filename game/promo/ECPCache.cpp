// Downloads and cache files of the cross-promotion panel.
#include "game/promo/ECPCache.h"

#include <fstream>
#include <system_error>
#include <utility>

#include "engine/core/Log.h"
#include "engine/io/WholeFile.h"
#include "engine/net/HttpWorkers.h"
#include "game/promo/ECPDef.h"

namespace game {

namespace {

// Logged list texts come from the network: only a bounded start of them, on one line.
std::string Excerpt(std::string_view text) {
    // Counted in bytes: a text of 200 bytes is logged whole, one of 201 as its first 200 bytes and
    // three dots.
    constexpr size_t kMax = 200;
    std::string out(text.substr(0, kMax));
    for (char& c : out) {
        // Where char is signed, UTF-8 bytes from 0x80 up are negative and would pass as control
        // characters without the cast, turning non-Latin text into blanks.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            c = ' ';
        }
    }
    return text.size() > kMax ? out + "..." : out;
}

std::optional<ECPGameList> CachedList() {
    const auto text = ReadECPCacheFile(ECPDef::ListCachePath(), kECPListMaxBytes);
    if (!text) {
        return std::nullopt;
    }
    auto list = UnJsonData(*text);
    // A cached list without games counts as no cache, so the caller has one case to handle instead
    // of two.
    if (list && list->GameList.empty()) {
        return std::nullopt;
    }
    return list;
}

}  // namespace

std::shared_ptr<ECPDownload> StartECPDownload(engine::net::HttpRequest request) {
    auto download = std::make_shared<ECPDownload>();
    // The callback holds its own reference, so the answer has a place to go even when the caller
    // has dropped the download meanwhile.
    engine::net::HttpWorkers::Shared().Get(std::move(request),
                                           [download](const engine::net::HttpResponse& response) {
                                               download->Response = response;
                                               // Set after Response, so whoever sees Done finds the
                                               // whole answer.
                                               download->Done = true;
                                           });
    return download;
}

std::optional<std::string> ReadECPCacheFile(const std::filesystem::path& path, size_t maxBytes) {
    std::error_code ec;
    // This overload reports a missing file through `ec` instead of throwing.
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || size == 0) {
        return std::nullopt;
    }
    // Checked before the buffer is made, so an oversized file costs no memory.
    if (size > maxBytes) {
        engine::Log().error("ECP cache file {} has {} bytes, more than {}; not read", path.string(),
                            size, maxBytes);
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    std::string bytes(static_cast<size_t>(size), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Keeps only the bytes really read, in case the file became shorter after its size was taken.
    // If it could not be opened the count is 0, and the test below answers none.
    bytes.resize(static_cast<size_t>(in.gcount()));
    if (bytes.empty()) {
        return std::nullopt;
    }
    return bytes;
}

bool WriteECPCacheFile(const std::filesystem::path& path, std::string_view bytes) {
    std::error_code ec;
    // `ec` is not looked at here; the result of the write below decides success.
    std::filesystem::create_directories(path.parent_path(), ec);
    std::string error;
    if (!engine::WriteFileWhole(path, bytes, error)) {
        engine::Log().error("ECP cache: {}", error);
        return false;
    }
    return true;
}

void RemoveECPCacheFile(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
    // Removing a file that does not exist sets no error, so that case passes silently.
    if (ec) {
        engine::Log().error("ECP cache: cannot remove {}: {}", path.string(), ec.message());
    }
}

std::optional<ECPGameList> UnJsonData(std::string_view text) {
    if (text.empty()) {
        engine::Log().error("ECP UnJsonData Error! Null json");
        return std::nullopt;
    }
    std::string why;
    auto list = ParseECPGameList(text, &why);
    if (!list) {
        engine::Log().error("ECP UnJsonData Error!");
        engine::Log().error("{} ({})", Excerpt(text), why);
    }
    return list;
}

std::optional<ECPGameList> ResolveECPGameList(const engine::net::HttpResponse& download,
                                              const std::string& url) {
    if (!download.Ok) {
        engine::Log().error("ECP Get game-list.json Error!");
        engine::Log().error("{}", download.Error);
        engine::Log().error("{}", url);
        return CachedList();
    }
    engine::Log().info("ECP game-list.json: {} bytes", download.Body.size());
    auto list = UnJsonData(download.Body);
    if (list && !list->GameList.empty()) {
        // The body is stored as received, and only after it has parsed and shown at least one
        // game; CachedList later parses the same text. The result is not checked, so the
        // downloaded list is shown even when the cache could not be written.
        WriteECPCacheFile(ECPDef::ListCachePath(), download.Body);
        return list;
    }
    // Logged just for a text that parsed but was empty; one that did not parse has been logged by
    // UnJsonData.
    if (list) {
        engine::Log().error("ECP game-list.json lists no games; the cached list is used");
    }
    return CachedList();
}

}  // namespace game
