// The player's skins as the game sees them: unlock, choose, a trial skin worn for one battle, and
// events for the screens. State and record live in SkinSysData.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "game/progress/SkinSysData.h"

namespace engine {
class GameObject;
}

namespace game {

class SkinSys {
public:
    using Data = SkinSysData;
    // Uniform integer in [a, b), b excluded.
    using RangeInt = std::function<int32_t(int32_t a, int32_t b)>;

    SkinSys(int32_t defaultUnlockedId, SkinCfg cfg, SaveSys& saveSys, RangeInt rangeInt);
    SkinSys(const SkinSys&) = delete;
    SkinSys& operator=(const SkinSys&) = delete;

    void Destroy() { _data.Destroy(); }
    void Save() { _data.Save(); }

    const std::vector<SkinEntry>& AllSkinEntries() const { return _data.AllSkinEntries(); }
    const std::vector<int32_t>& UnlockedSkinIds() const { return _data.UnlockedSkinIds(); }
    int32_t CurSkinId() const { return _data.CurSkinId(); }
    bool HasUnlocked(int32_t skinId) const { return _data.HasUnlocked(skinId); }
    bool TryGetSkinEntry(int32_t skinId, const SkinEntry*& entry) const {
        return _data.TryGetSkinEntry(skinId, entry);
    }
    // Previews in the start scene; nothing is stored.
    void ChangeCurShowSkinId(int32_t newId) { ChangeCurShowSkinEvent.Raise(newId); }
    void ChangeCurUISkinAnimIdleIndex(int32_t idleIndex) {
        ChangeCurUISkinAnimIdleIndexEvent.Raise(idleIndex);
    }
    // The model template name of the skin; false and empty outside the catalogue.
    bool TryGetSkinGo(int32_t skinId, std::string& go) const;
    // A catalogue row drawn uniformly, unlocked or not (robots wear these). An empty
    // catalogue draws nothing and answers the default skin.
    int32_t RandomSkinId() const;

    // Adds an unlocked skin and raises UnlockSkinEvent; false for an unknown or owned id.
    bool Unlock(int32_t skinId);
    // Wears the skin and raises ChangedCurSkinEvent, also when it was already worn. An id
    // outside the catalogue is refused: nothing changes and nothing is raised.
    void ChangeCurSkinId(int32_t newId);

    // Puts a new instance of the skin's model where `oldGo` stood (same parent, local position
    // and rotation, uniform `scale`), gives its animator the controller `anim` (none allowed)
    // and destroys `oldGo`. Answers the new object; none for a skin outside the catalogue,
    // which leaves `oldGo` in place.
    engine::GameObject* ReplaceSkinGo(engine::GameObject* oldGo, int32_t skinId,
                                      const std::string& anim, float scale) const;

    bool TrySetTempId(int32_t id) { return _data.TrySetTempId(id); }
    bool IsTempSkinIdExist() const { return _data.TempSkinId() != Data::DefaultTempSkinId; }
    int32_t TempSkinId() const { return _data.TempSkinId(); }
    void ResetTempSkinId() { _data.ResetTempSkinId(); }

    engine::Event<int32_t> UnlockSkinEvent;
    engine::Event<int32_t> ChangedCurSkinEvent;
    engine::Event<int32_t> ChangeCurShowSkinEvent;
    engine::Event<int32_t> ChangeCurUISkinAnimIdleIndexEvent;

private:
    Data _data;
    RangeInt _rangeInt;
};

}  // namespace game
