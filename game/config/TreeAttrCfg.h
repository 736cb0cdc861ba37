// Tree table: experience paid to a hole's owner when a tree of a given level falls in.
#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace game {

class CfgReader;

struct TreeAttrEntry {
    int32_t LvId = 1;
    int32_t Exp = 1;
};

class TreeAttrCfg {
public:
    static constexpr std::string_view Path = "Cfgs/TreeAttrCfg";

    // Builds the level lookup; the first row of a level wins, later duplicates are skipped.
    void Init();
    void Destroy();
    // Exp of the tree level; 0 when the level has no row (or before Init).
    int32_t GetExp(int32_t lvId) const;

    const std::vector<TreeAttrEntry>& Entries() const { return _entries; }
    void SetEntries(std::vector<TreeAttrEntry> entries) { _entries = std::move(entries); }

    void Read(CfgReader& reader);

private:
    std::vector<TreeAttrEntry> _entries;
    std::unordered_map<int32_t, int32_t> _entryDict;  // level -> Exp
};

}  // namespace game
