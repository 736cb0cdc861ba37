// A decorative track mark beside a digger's trail: lives a while, then goes back to the pool
// of the map that laid it.
#pragma once

#include "engine/core/Handle.h"
#include "engine/scene/Component.h"

namespace game {

class MapRoot;

class DTrackUnit : public engine::Component {
public:
    // Schedules the return to `owner`'s pool after `lifeTime` seconds of unscaled time; the
    // map keeps the schedule and removes its marks when it goes. Without a map the mark
    // removes itself after its life time.
    void OnBorn(float lifeTime, MapRoot* owner);

    // Counts lives, so a schedule entry of an earlier life can tell it is stale.
    int Births() const { return _births; }

private:
    int _births = 0;
};

}  // namespace game
