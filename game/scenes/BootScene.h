// The first scene's component: waits its authored delay, asks for consent, runs the age check,
// brings up the long-lived services one per frame, starts the progress service and loads the
// start scene.
#pragma once

#include "engine/routine/Coroutine.h"
#include "engine/scene/Component.h"

namespace game {

class BootScene : public engine::Component {
public:
    // Seconds between the start of the boot scene and the consent step; authored.
    float DelayStartTime = 5.0f;

    void Awake() override;
    void Start() override;

    // Frame-by-frame progress, for tests and the log.
    enum class Stage { WaitingDelay, WaitingConsent, WaitingAgeCheck, CreatingServices, Done };
    Stage CurrentStage() const { return _stage; }

private:
    engine::Coroutine DelayThenConsent();
    void OnPrivacyAccepted();
    void OnMayPlay();
    engine::Coroutine CreateServices();

    Stage _stage = Stage::WaitingDelay;
};

}  // namespace game
