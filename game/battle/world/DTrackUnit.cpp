// Track mark life time and its return to the pool.
#include "game/battle/world/DTrackUnit.h"

#include "engine/core/Engine.h"
#include "engine/routine/CoroutineScheduler.h"
#include "engine/scene/GameObject.h"
#include "game/battle/world/MapRoot.h"

namespace game {

void DTrackUnit::OnBorn(float lifeTime, MapRoot* owner) {
    _owner = owner;
    engine::StopCoroutine(_routine);
    _routine = engine::StartCoroutine(*this, RecycleAfter(lifeTime));
}

engine::Coroutine DTrackUnit::RecycleAfter(float seconds) {
    co_await engine::WaitForSecondsRealtime{seconds};
    if (MapRoot* map = _owner.Get()) {
        map->RecycleTrackUnit(GetGameObject());
    } else {
        engine::Destroy(&GetGameObject());  // no pool to return to
    }
}

}  // namespace game
