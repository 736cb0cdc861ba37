// Device user id: made from the system's cryptographic random source.
#include "game/platform/GABridge.h"

#include <fmt/format.h>

#include <random>

#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"

namespace game {

std::string GABridge::GetAddtictionUserId() {
    engine::PrefStore& prefs = engine::PrefStore::Default();
    std::string id = prefs.GetString(UserIdKey);
    if (id.empty()) {
        std::random_device source;  // the kernel's random source on Linux
        for (int i = 0; i < 8; ++i) {
            id += fmt::format("{}{:02X}", i == 0 ? "" : "-", source() & 0xFFu);
        }
        prefs.SetString(UserIdKey, id);
        prefs.Save();
    }
    engine::Log().error("生成的秘钥：{}", MaskedId(id));
    return id;
}

std::string MaskedId(std::string_view id) {
    std::string masked(id);
    const size_t keep = masked.size() > 4 ? 4 : 0;
    for (size_t i = 0; i + keep < masked.size(); ++i) {
        masked[i] = '*';
    }
    return masked;
}

}  // namespace game
