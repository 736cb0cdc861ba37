// Track mark life time and its return to the pool.
#include "game/battle/world/DTrackUnit.h"

#include "engine/core/Engine.h"
#include "engine/scene/GameObject.h"
#include "game/battle/world/MapRoot.h"
#include "game/core/DelayCallUtil.h"

namespace game {

// With an owner, the map schedules the mark's recycling; without one, a delayed call destroys its
// object.
void DTrackUnit::OnBorn(float lifeTime, MapRoot* owner) {
    ++_births;
    if (owner != nullptr) {
        owner->ScheduleRecycle(*this, lifeTime);
        return;
    }
    // The delayed call holds a handle, not a bare pointer, so a unit destroyed earlier is simply
    // skipped.
    const engine::Handle<DTrackUnit> self(this);
    DelayCallUtil::DelayCall(
        lifeTime,
        [self] {
            if (DTrackUnit* unit = self.Get()) {
                engine::Destroy(&unit->GetGameObject());
            }
        },
        true, Id());
}

}  // namespace game
