// Common table: global defaults for a new player (name, name length, owned skin and map).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace game {

class CfgReader;

class CommonCfg {
public:
    static constexpr std::string_view Path = "Cfgs/CommonCfg";

    std::string MasterInitName = "Tumblewick";
    int32_t MasterNameMaxLength = 10;
    int32_t DefaultUnlockedSkinId = 1;
    int32_t DefaultUnlockedMapId = 1;

    // Nothing to build; kept so every table has the same life cycle.
    void Init() {}
    void Destroy() {}

    void Read(CfgReader& reader);
};

}  // namespace game
