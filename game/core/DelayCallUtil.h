// One-shot delayed calls for world objects (blocks, track marks, trees), through tweens.
#pragma once

#include <functional>

#include "engine/core/Handle.h"

namespace game {

class DelayCallUtil {
public:
    // Same contract as GUtil::DelayCall, with its own dummy value.
    static void DelayCall(float delaySec, std::function<void()> handler, bool ingnoreTS,
                          engine::ComponentId owner = {});

    static int delayVar;
};

// Shared body of both delayed calls: a tween from `var` to 0 whose completion runs
// `handler`.
void TweenDelayCall(int& var, float delaySec, std::function<void()> handler, bool ingnoreTS,
                    engine::ComponentId owner);

}  // namespace game
