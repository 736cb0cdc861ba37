// Track mark life time and its return to the pool.
#include "game/battle/world/DTrackUnit.h"

#include "engine/core/Engine.h"
#include "engine/scene/GameObject.h"
#include "game/battle/world/MapRoot.h"
#include "game/core/DelayCallUtil.h"

namespace game {

void DTrackUnit::OnBorn(float lifeTime, MapRoot* owner) {
    _owner = owner;
    const engine::Handle<DTrackUnit> self(this);
    const int born = ++_births;
    DelayCallUtil::DelayCall(
        lifeTime,
        [self, born] {
            DTrackUnit* unit = self.Get();
            if (unit == nullptr || unit->_births != born) {
                return;  // gone, or reused since: the newer life decides
            }
            if (MapRoot* map = unit->_owner.Get()) {
                map->RecycleTrackUnit(unit->GetGameObject());
            } else {
                engine::Destroy(&unit->GetGameObject());  // no pool to return to
            }
        },
        true, Id());
}

}  // namespace game
