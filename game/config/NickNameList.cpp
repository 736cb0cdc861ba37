// Reading the robot nickname list.
#include "game/config/NickNameList.h"

#include "engine/core/Log.h"
#include "engine/resources/Resources.h"

namespace game {

// Loads the nickname text and cuts it into one name per line. Both \r and \n separate and empty
// pieces are dropped, so "Ann\r\n\r\nBob" gives Ann and Bob; spaces stay part of a name.
std::vector<std::string> SplitNickNames(std::string_view text) {
    std::vector<std::string> names;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        if (end > start) {
            names.emplace_back(text.substr(start, end - start));
        }
        // After the last piece `end` equals the size, so this moves `start` past it and ends the
        // loop.
        start = end + 1;
    }
    return names;
}

std::optional<std::vector<std::string>> LoadNickNames() {
    auto text = engine::Resources::LoadText(std::string(NickNamesPath));
    if (!text) {
        engine::Log().error("{} (under {}): required nickname list is missing", NickNamesPath,
                            engine::Resources::Root().string());
        return std::nullopt;
    }
    return SplitNickNames(*text);
}

}  // namespace game
