// Skin catalogue lookup and JSON reading.
#include "game/config/SkinCfg.h"

#include "game/config/CfgReader.h"

namespace game {

// Reads the skin rows into Entries and answers id lookups through _entryDict, which holds
// positions in that vector, not rows. Read therefore has to come before Init, and Init has to run
// again once Entries is changed or reordered.
bool SkinCfg::Init() {
    return _entryDict.Build(Entries, Path, "skin");
}

void SkinCfg::Destroy() {
    _entryDict.Clear();
}

bool SkinCfg::TryGetEntry(int32_t id, const SkinEntry*& entry) const {
    entry = _entryDict.Find(Entries, id);
    return entry != nullptr;
}

bool SkinCfg::IsValidId(int32_t id) const {
    return _entryDict.Find(Entries, id) != nullptr;
}

void SkinCfg::Read(CfgReader& r) {
    r.List<SkinEntry>("Entries", Entries, [](CfgReader& r, SkinEntry& e) {
        r.Field("Id", e.Id);
        r.Field("Name", e.Name);
        r.Field("GO", e.GO);
        // UnlockTypeNames pairs spellings with int32_t values, so the enum passes through an
        // int32_t. It starts from the row's present value, 1 (Forever) in a fresh row.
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
