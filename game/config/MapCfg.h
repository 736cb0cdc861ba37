// Map catalogue: every map the player can choose, its icon and the map template to build.
// Model, animation, sprite and sound fields name authored resources resolved by their users.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/config/CfgRows.h"
#include "game/config/UnlockType.h"

namespace game {

class CfgReader;

struct MapEntry {
    int32_t Id = 0;  // unique in the catalogue
    std::string Name{};
    std::string Icon{};     // sprite shown in the map window
    std::string MapRoot{};  // map template instantiated for a battle
    MapUnlockType UnlockType = MapUnlockType::Forever;
};

class MapCfg {
public:
    static constexpr std::string_view Path = "Cfgs/MapCfg";

    std::vector<MapEntry> Entries{};

    // Builds the id lookup. A duplicate id is a content error: it is logged, the first row
    // keeps the id and Init answers false (the start-up check refuses such a catalogue).
    bool Init();
    void Destroy();
    // The row of that id; false and null when the id is not in the lookup (or before Init).
    bool TryGetEntry(int32_t id, const MapEntry*& entry) const;
    bool IsValidId(int32_t id) const;

    void Read(CfgReader& reader);

private:
    CfgIdIndex _entryDict;  // id -> index in Entries
};

}  // namespace game
