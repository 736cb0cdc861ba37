// GUtil::DelayCall and DelayCallUtil::DelayCall: delay tweens with a completion callback.
#include "engine/core/Engine.h"
#include "engine/tween/Tween.h"
#include "game/core/DelayCallUtil.h"
#include "game/core/GUtil.h"

namespace game {

// Delays a callback by running a tween that matters only for its duration. Each DelayCall hands
// its class's static int to TweenDelayCall, which tweens it to 0 and runs the handler on
// completion. Overlapping calls share the int, which starts at 0 and is tweened to 0.
int GUtil::delayVar = 0;
int DelayCallUtil::delayVar = 0;

void TweenDelayCall(int& var, float delaySec, std::function<void()> handler, bool ingnoreTS,
                    engine::ComponentId owner) {
    // The tween callbacks keep this address after the function returns, so var has to outlive the
    // tween, as the two statics do.
    int* value = &var;
    engine::TweenRef tween = engine::Tweens::Current().To(
        [value] { return static_cast<float>(*value); },
        [value](float v) { *value = static_cast<int>(v); }, 0.0f, delaySec);
    tween.SetEase(engine::Ease::Linear).SetUpdate(ingnoreTS).OnComplete(std::move(handler));
    if (!owner.IsNull()) {
        tween.SetTarget(owner);
    }
}

void GUtil::DelayCall(float delaySec, std::function<void()> handler, bool ingnoreTS,
                      engine::ComponentId owner) {
    TweenDelayCall(delayVar, delaySec, std::move(handler), ingnoreTS, owner);
}

void DelayCallUtil::DelayCall(float delaySec, std::function<void()> handler, bool ingnoreTS,
                              engine::ComponentId owner) {
    TweenDelayCall(delayVar, delaySec, std::move(handler), ingnoreTS, owner);
}

}  // namespace game
