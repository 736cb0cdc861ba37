// Skin collection operations and their events.
#include "game/progress/SkinSys.h"

namespace game {

SkinSys::SkinSys(int32_t defaultUnlockedId, SkinCfg cfg, SaveSys& saveSys, RangeInt rangeInt)
    : _data(defaultUnlockedId, std::move(cfg), saveSys), _rangeInt(std::move(rangeInt)) {}

bool SkinSys::Unlock(int32_t skinId) {
    if (!_data.UnlockSkin(skinId)) {
        return false;
    }
    UnlockSkinEvent.Raise(skinId);
    return true;
}

void SkinSys::ChangeCurSkinId(int32_t newId) {
    if (_data.ChangeCurSkinId(newId)) {
        ChangedCurSkinEvent.Raise(newId);
    }
}

bool SkinSys::TryGetSkinGo(int32_t skinId, std::string& go) const {
    const SkinEntry* entry = nullptr;
    if (!_data.TryGetSkinEntry(skinId, entry)) {
        go.clear();
        return false;
    }
    go = entry->GO;
    return true;
}

int32_t SkinSys::RandomSkinId() const {
    const auto& entries = _data.AllSkinEntries();
    if (entries.empty()) {
        return _data.DefaultUnlockedId();
    }
    const int32_t index = _rangeInt(0, static_cast<int32_t>(entries.size()));
    return entries[static_cast<size_t>(index)].Id;
}

}  // namespace game
