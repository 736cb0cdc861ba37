// Boot sequence: delay, consent, age check, services, progress, start scene.
#include "game/scenes/BootScene.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/routine/CoroutineScheduler.h"
#include "engine/scene/SceneManager.h"
#include "game/core/GUtil.h"
#include "game/progress/GameSys.h"
#include "game/scenes/BootPlatform.h"
#include "game/scenes/SceneNames.h"

namespace game {

void BootScene::Awake() {
    engine::CurrentInput().SetMultiTouch(false);
    if (auto& request = CurrentBootPlatform().RequestPermissions) {
        request();
    }
    engine::Engine::Get().SetFrameSeconds(1.0 / 60.0);
}

void BootScene::Start() {
    engine::StartCoroutine(*this, DelayThenConsent());
}

engine::Coroutine BootScene::DelayThenConsent() {
    // Unscaled: the boot must go on even while something holds the game time at 0.
    co_await engine::WaitForSecondsRealtime{DelayStartTime};
    _stage = Stage::WaitingConsent;
    const engine::Handle<BootScene> self(this);
    CurrentBootPlatform().Privacy->ShowPrivacyPolicyPanel([self] {
        if (BootScene* boot = self.Get()) {
            boot->OnPrivacyAccepted();
        }
    });
}

void BootScene::OnPrivacyAccepted() {
    if (_stage != Stage::WaitingConsent) {
        return;  // a consent panel that answers twice must not start the services twice
    }
    _stage = Stage::WaitingAgeCheck;
    BootPlatform& platform = CurrentBootPlatform();
    if (platform.RequestAndroidPermissions) {
        platform.RequestAndroidPermissions();  // fired, not awaited
    }
    const engine::Handle<BootScene> self(this);
    auto onMayPlay = [self] {
        if (BootScene* boot = self.Get()) {
            boot->OnMayPlay();
        }
    };
    if (GUtil::ChannelIsTapTap()) {
        platform.StoreAgeCheck->RealNameAuth("", onMayPlay);
    } else {
        platform.WebAgeCheck->RealNameAuth(platform.AddictionUserId(), onMayPlay);
    }
}

void BootScene::OnMayPlay() {
    if (_stage != Stage::WaitingAgeCheck) {
        return;
    }
    _stage = Stage::CreatingServices;
    engine::StartCoroutine(*this, CreateServices());
}

engine::Coroutine BootScene::CreateServices() {
    // Copied: a service's creation may replace entries of the platform's list.
    const auto services = CurrentBootPlatform().Services;
    for (const auto& service : services) {
        const std::string name = service.Create ? service.Create() : service.Name;
        engine::Log().info("{}", name);
        co_await engine::NextFrame{};
    }
    GameSys::Init();
    co_await engine::NextFrame{};
    _stage = Stage::Done;
    engine::SceneManager::Load(kStartBattleScene);
}

}  // namespace game
