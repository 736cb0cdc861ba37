// Finding and parsing table files; field reading lives in CfgReader.
#include "game/config/CfgLoader.h"

#include <string_view>

#include "engine/resources/Resources.h"

namespace game {

namespace {

// nlohmann prefixes every message with "[json.exception.parse_error.101] "; players and
// maintainers only need the part after it.
std::string WithoutExceptionTag(std::string_view message) {
    if (!message.empty() && message.front() == '[') {
        auto close = message.find("] ");
        if (close != std::string_view::npos) {
            message.remove_prefix(close + 2);
        }
    }
    return std::string(message);
}

}  // namespace

std::optional<nlohmann::json> ReadCfgJson(const std::string& path, std::string& source,
                                          std::string& error) {
    const auto file = engine::Resources::Root() / (path + ".json");
    source = path + " (" + file.string() + ")";
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        error = source + ": required table is missing";
        return std::nullopt;
    }
    auto text = engine::Resources::LoadText(path);
    if (!text) {
        error = source + ": required table cannot be read";
        return std::nullopt;
    }
    try {
        return nlohmann::json::parse(*text);
    } catch (const nlohmann::json::parse_error& e) {
        error = source + ": not valid JSON: " + WithoutExceptionTag(e.what());
    }
    return std::nullopt;
}

}  // namespace game
