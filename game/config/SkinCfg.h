// Skin catalogue: every skin the player can wear, its model, animations, scales and sound.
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

struct SkinEntry {
    int32_t Id = 0;  // unique in the catalogue
    std::string Name{};
    std::string GO{};  // body model template
    SkinUnlockType UnlockType = SkinUnlockType::Forever;
    std::string InBattleAnim{};      // animation set in a battle
    std::string InStartSceneAnim{};  // animation set in the start scene and the skin window
    float ScaleInStartScene = 1.0f;
    float ScaleInSkinWnd = 0.5f;
    float ScaleInBattle = 1.5f;
    std::string DropInPitClip{};  // sound when the wearer drops into a pit
};

class SkinCfg {
public:
    static constexpr std::string_view Path = "Cfgs/SkinCfg";

    std::vector<SkinEntry> Entries{};

    // Builds the id lookup. A duplicate id is a content error: it is logged, the first row
    // keeps the id and Init answers false (the start-up check refuses such a catalogue).
    bool Init();
    void Destroy();
    // The row of that id; false and null when the id is not in the lookup (or before Init).
    bool TryGetEntry(int32_t id, const SkinEntry*& entry) const;
    bool IsValidId(int32_t id) const;

    void Read(CfgReader& reader);

private:
    CfgIdIndex _entryDict;  // id -> index in Entries
};

}  // namespace game
