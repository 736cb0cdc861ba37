// Fuzzes reading of every table from arbitrary JSON text (a modded --assets folder is input
// we do not control): any text must give a table or one clear error, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/Log.h"
#include "game/config/ActorAttrCfg.h"
#include "game/config/BattleCfg.h"
#include "game/config/CfgLoader.h"
#include "game/config/CommonCfg.h"
#include "game/config/HardLvAdjustCfg.h"
#include "game/config/HoleAttrCfg.h"
#include "game/config/MapCfg.h"
#include "game/config/NickNameList.h"
#include "game/config/RobotCfg.h"
#include "game/config/SkinCfg.h"
#include "game/config/TreeAttrCfg.h"

namespace {

template <class T>
void ReadAs(const nlohmann::json& json) {
    T table;
    std::string error;
    if (game::ReadCfg("fuzz", json, table, error)) {
        if constexpr (requires { table.Init(); }) {
            table.Init();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        engine::SetConsoleLogLevel(spdlog::level::off);
        return true;
    }();
    (void)quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    game::SplitNickNames(text);
    auto json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded()) {
        return 0;
    }
    ReadAs<game::ActorAttrCfg>(json);
    ReadAs<game::HoleAttrCfg>(json);
    ReadAs<game::RobotCfg>(json);
    ReadAs<game::BattleCfg>(json);
    ReadAs<game::TreeAttrCfg>(json);
    ReadAs<game::HardLvAdjustCfg>(json);
    ReadAs<game::CommonCfg>(json);
    ReadAs<game::SkinCfg>(json);
    ReadAs<game::MapCfg>(json);
    return 0;
}
