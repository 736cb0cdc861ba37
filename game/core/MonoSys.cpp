// MonoSys: host objects, routines and delayed calls on the host component.
#include "game/core/MonoSys.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/routine/CoroutineScheduler.h"
#include "engine/scene/GameObject.h"

namespace game {

namespace {

// Keeps one MonoSys per engine and uses its MonoController to run routines and carry event
// subscriptions for plain objects. Instance() compares engine serials and rebuilds the singleton
// when they differ; Build then creates the host component. Delayed calls are routines started on
// that host. The host is held by a handle, so each forwarding method looks it up first and does
// nothing useful once it is gone.
std::unique_ptr<MonoSys>& Slot() {
    static std::unique_ptr<MonoSys> instance;
    return instance;
}

// The parameters are taken by value because the routine outlives the call that started it;
// references could dangle after the first wait.
engine::Coroutine DelayRoutine(float delayTime, std::function<void()> action, bool isRealTime,
                               engine::ComponentId owner) {
    if (isRealTime) {
        co_await engine::WaitForSecondsRealtime{delayTime};
    } else {
        co_await engine::WaitForSeconds{delayTime};
    }
    // A null owner means the call is tied to nothing. Otherwise the owner is looked up after the
    // wait, since it may have been destroyed in the meantime.
    if (!owner.IsNull() && engine::ResolveComponent(owner) == nullptr) {
        co_return;  // its owner died while waiting
    }
    if (action) {
        action();
    }
}

}  // namespace

MonoSys& MonoSys::Instance() {
    engine::Engine& eng = engine::Engine::Get();
    auto& slot = Slot();
    // Replacing the slot deletes the previous MonoSys, so a reference obtained under an earlier
    // engine must not be kept.
    if (!slot || slot->_engineSerial != eng.Serial()) {
        // Stored before it is built, so anything the build reaches that asks for the
        // instance gets this one instead of starting a second.
        slot.reset(new MonoSys());
        // Set before Build, so a nested Instance() call sees a matching serial and does not
        // rebuild.
        slot->_engineSerial = eng.Serial();
        slot->Build();
    }
    return *slot;
}

// An existing "Singleton" root is reused as it stands; only a root created here is marked to
// survive scene loads, and the host lives below it.
void MonoSys::Build() {
    engine::GameObject* root = engine::Find("Singleton");
    if (root == nullptr) {
        root = engine::GameObject::Create("Singleton");
        engine::DontDestroyOnLoad(root);
    }
    engine::GameObject* host = engine::GameObject::Create("MonoController", root);
    _monoController = host->AddComponent<MonoController>();
}

// Without a host the routine is discarded and the empty id tells the caller that nothing was
// started.
engine::CoroutineId MonoSys::StartCoroutine(engine::Coroutine routine) {
    MonoController* c = Controller();
    if (c == nullptr) {
        engine::Log().error("MonoSys: the MonoController host is gone; routine not started");
        return {};
    }
    return engine::StartCoroutine(*c, std::move(routine));
}

void MonoSys::StopCoroutine(engine::CoroutineId routine) {
    if (Controller() == nullptr) {
        return;
    }
    engine::StopCoroutine(routine);
}

// The wait begins at once, because the routine's first step runs up to its co_await. If the host
// is gone, the action never runs and the id is empty.
engine::CoroutineId MonoSys::DelayCall(float delayTime, std::function<void()> action,
                                       bool isRealTime, engine::ComponentId owner) {
    return StartCoroutine(DelayRoutine(delayTime, std::move(action), isRealTime, owner));
}

// Without a host the subscription is dropped silently, here and in the other Add methods. The
// token is the key for removal, so pass the same pointer to RemoveUpdateEvent.
void MonoSys::AddUpdateEvent(const void* token, std::function<void()> fn,
                             engine::ComponentId owner) {
    if (auto* c = Controller())
        c->UpdateEvent.Add(token, std::move(fn), owner);
}
void MonoSys::RemoveUpdateEvent(const void* token) {
    if (auto* c = Controller())
        c->UpdateEvent.Remove(token);
}

void MonoSys::AddApplicationPauseEvent(const void* token, std::function<void()> fn,
                                       engine::ComponentId owner) {
    if (auto* c = Controller())
        c->ApplicationPauseEvent.Add(token, std::move(fn), owner);
}
void MonoSys::RemoveApplicationPauseEvent(const void* token) {
    if (auto* c = Controller())
        c->ApplicationPauseEvent.Remove(token);
}

void MonoSys::AddApplicationFocusEvent(const void* token, std::function<void(bool)> fn,
                                       engine::ComponentId owner) {
    if (auto* c = Controller())
        c->ApplicationFocusEvent.Add(token, std::move(fn), owner);
}
void MonoSys::RemoveApplicationFocusEvent(const void* token) {
    if (auto* c = Controller())
        c->ApplicationFocusEvent.Remove(token);
}

void MonoSys::AddApplicationQuitEvent(const void* token, std::function<void()> fn,
                                      engine::ComponentId owner) {
    if (auto* c = Controller())
        c->ApplicationQuitEvent.Add(token, std::move(fn), owner);
}
void MonoSys::RemoveApplicationQuitEvent(const void* token) {
    if (auto* c = Controller())
        c->ApplicationQuitEvent.Remove(token);
}

// The handler receives the scene name and load mode that MonoController::OnSceneLoaded passes on.
void MonoSys::AddSceneChangedEvent(const void* token, std::function<SceneHandler> fn,
                                   engine::ComponentId owner) {
    if (auto* c = Controller())
        c->SceneChangedEvent.Add(token, std::move(fn), owner);
}
void MonoSys::RemoveSceneChangedEvent(const void* token) {
    if (auto* c = Controller())
        c->SceneChangedEvent.Remove(token);
}

}  // namespace game
