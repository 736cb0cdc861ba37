// Skin catalogue lookup and JSON reading.
#include "game/config/SkinCfg.h"

#include "engine/core/Log.h"
#include "game/config/CfgReader.h"

namespace game {

bool SkinCfg::Init() {
    _entryDict.clear();
    bool unique = true;
    for (size_t i = 0; i < Entries.size(); ++i) {
        if (!_entryDict.try_emplace(Entries[i].Id, i).second) {
            engine::Log().error("{}: duplicate skin id {} (row {}) ignored", Path, Entries[i].Id,
                                i);
            unique = false;
        }
    }
    return unique;
}

void SkinCfg::Destroy() {
    _entryDict = {};
}

bool SkinCfg::TryGetEntry(int32_t id, const SkinEntry*& entry) const {
    auto it = _entryDict.find(id);
    if (it == _entryDict.end() || it->second >= Entries.size()) {
        entry = nullptr;
        return false;
    }
    entry = &Entries[it->second];
    return true;
}

bool SkinCfg::IsValidId(int32_t id) const {
    const SkinEntry* entry = nullptr;
    return TryGetEntry(id, entry);
}

void SkinCfg::Read(CfgReader& r) {
    r.List<SkinEntry>("Entries", Entries, [](CfgReader& r, SkinEntry& e) {
        r.Field("Id", e.Id);
        r.Field("Name", e.Name);
        r.Field("GO", e.GO);
        int32_t unlock = static_cast<int32_t>(e.UnlockType);
        r.Enum("UnlockType", unlock, UnlockTypeNames());
        e.UnlockType = static_cast<SkinUnlockType>(unlock);
        r.Field("InBattleAnim", e.InBattleAnim);
        r.Field("InStartSceneAnim", e.InStartSceneAnim);
        r.Field("ScaleInStartScene", e.ScaleInStartScene);
        r.Field("ScaleInSkinWnd", e.ScaleInSkinWnd);
        r.Field("ScaleInBattle", e.ScaleInBattle);
        r.Field("DropInPitClip", e.DropInPitClip);
    });
}

}  // namespace game
