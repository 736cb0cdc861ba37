// The loop's view of a physics world: stepped once per fixed tick, then asked to deliver
// the contacts it gathered. The engine core owns no physics itself.
#pragma once

#include "engine/core/Handle.h"

namespace engine {

class PhysicsHook {
public:
    virtual ~PhysicsHook() = default;
    // Advance the simulation by exactly `dt` seconds of scaled time.
    virtual void Step(float dt) = 0;
    // Call the collision/trigger callbacks collected during the last Step.
    virtual void DispatchEvents() = 0;
    // Called by the destroy sweep before the object's components go away.
    virtual void OnObjectDestroyed(GameObjectId /*id*/) {}
};

}  // namespace engine
