// The service host: a plain singleton owning the one MonoController, so plain objects can
// subscribe to engine calls, run routines on the host and schedule delayed calls.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Handle.h"
#include "engine/routine/Coroutine.h"
#include "engine/scene/SceneManager.h"
#include "game/core/MonoController.h"

namespace game {

class MonoSys {
public:
    // Built on first access in the current engine (a new engine gets a new host).
    static MonoSys& Instance();

    // Starts `routine` on the host component; its first step runs inside this call.
    engine::CoroutineId StartCoroutine(engine::Coroutine routine);
    // Does nothing when the host component no longer exists.
    void StopCoroutine(engine::CoroutineId routine);

    // Runs `action` once after `delayTime` seconds (real time when `isRealTime`), never
    // inside this call; pass the answer to StopCoroutine to cancel. With an `owner`, the
    // call is skipped when that component was destroyed meanwhile.
    engine::CoroutineId DelayCall(float delayTime, std::function<void()> action, bool isRealTime,
                                  engine::ComponentId owner = {});

    // Subscriptions forwarded to the host's events: a (target, method) pair, or a callable
    // with a token (and optionally an owner component that ends it).
    template <typename T>
    void AddUpdateEvent(T* target, void (T::*method)()) {
        if (auto* c = Controller())
            c->UpdateEvent.Add(target, method);
    }
    template <typename T>
    void RemoveUpdateEvent(T* target, void (T::*method)()) {
        if (auto* c = Controller())
            c->UpdateEvent.Remove(target, method);
    }
    void AddUpdateEvent(const void* token, std::function<void()> fn,
                        engine::ComponentId owner = {});
    void RemoveUpdateEvent(const void* token);

    template <typename T>
    void AddApplicationPauseEvent(T* target, void (T::*method)()) {
        if (auto* c = Controller())
            c->ApplicationPauseEvent.Add(target, method);
    }
    template <typename T>
    void RemoveApplicationPauseEvent(T* target, void (T::*method)()) {
        if (auto* c = Controller())
            c->ApplicationPauseEvent.Remove(target, method);
    }
    void AddApplicationPauseEvent(const void* token, std::function<void()> fn,
                                  engine::ComponentId owner = {});
    void RemoveApplicationPauseEvent(const void* token);

    template <typename T>
    void AddApplicationFocusEvent(T* target, void (T::*method)(bool)) {
        if (auto* c = Controller())
            c->ApplicationFocusEvent.Add(target, method);
    }
    template <typename T>
    void RemoveApplicationFocusEvent(T* target, void (T::*method)(bool)) {
        if (auto* c = Controller())
            c->ApplicationFocusEvent.Remove(target, method);
    }
    void AddApplicationFocusEvent(const void* token, std::function<void(bool)> fn,
                                  engine::ComponentId owner = {});
    void RemoveApplicationFocusEvent(const void* token);

    template <typename T>
    void AddApplicationQuitEvent(T* target, void (T::*method)()) {
        if (auto* c = Controller())
            c->ApplicationQuitEvent.Add(target, method);
    }
    template <typename T>
    void RemoveApplicationQuitEvent(T* target, void (T::*method)()) {
        if (auto* c = Controller())
            c->ApplicationQuitEvent.Remove(target, method);
    }
    void AddApplicationQuitEvent(const void* token, std::function<void()> fn,
                                 engine::ComponentId owner = {});
    void RemoveApplicationQuitEvent(const void* token);

    using SceneHandler = void(const std::string&, engine::LoadSceneMode);
    template <typename T>
    void AddSceneChangedEvent(T* target,
                              void (T::*method)(const std::string&, engine::LoadSceneMode)) {
        if (auto* c = Controller())
            c->SceneChangedEvent.Add(target, method);
    }
    template <typename T>
    void RemoveSceneChangedEvent(T* target,
                                 void (T::*method)(const std::string&, engine::LoadSceneMode)) {
        if (auto* c = Controller())
            c->SceneChangedEvent.Remove(target, method);
    }
    void AddSceneChangedEvent(const void* token, std::function<SceneHandler> fn,
                              engine::ComponentId owner = {});
    void RemoveSceneChangedEvent(const void* token);

    // The host component, or nullptr once it was destroyed.
    MonoController* Controller() const { return _monoController.Get(); }

private:
    MonoSys() = default;
    void Build();

    engine::Handle<MonoController> _monoController;
    std::uint64_t _engineSerial = 0;
};

}  // namespace game
