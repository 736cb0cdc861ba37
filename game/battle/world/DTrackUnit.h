// A decorative track mark beside a digger's trail: lives a while, then goes back to the pool
// of the map that laid it.
#pragma once

#include "engine/core/Handle.h"
#include "engine/scene/Component.h"

namespace game {

class MapRoot;

class DTrackUnit : public engine::Component {
public:
    // Schedules the return to `owner`'s pool after `lifeTime` seconds of unscaled time.
    // When the map is gone by then, the mark removes itself instead.
    void OnBorn(float lifeTime, MapRoot* owner);

private:
    engine::Handle<MapRoot> _owner;
    int _births = 0;
};

}  // namespace game
