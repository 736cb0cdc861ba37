// SingletonManager: state transitions around Initialize/Uninitialize.
#include "game/core/SingletonManager.h"

#include <algorithm>

#include "engine/core/Engine.h"

namespace game {
namespace {

// Plain and component singletons go through the same states, so code reached from their
// Initialize or Uninitialize sees where they are: Creating while Initialize runs, then Normal,
// or Undefine again after a failure; Destroying while they tear down.
template <typename T>
bool RunInitialize(T& instance) {
    instance.SingletonState = SingletonStateEnum::Creating;
    if (!instance.Initialize()) {
        // Back to Undefine, and since both Add() overloads list an instance only after success, a
        // failed one leaves no entry and can be added again.
        instance.SingletonState = SingletonStateEnum::Undefine;
        return false;
    }
    instance.SingletonState = SingletonStateEnum::Normal;
    return true;
}

template <typename T>
void RunUninitialize(T& instance) {
    instance.SingletonState = SingletonStateEnum::Destroying;
    instance.Uninitialize();
    // Runs after Uninitialize() because it may drop an owning reference, as SingletonT does with
    // its static pointer. The state write below still touches the instance, so the caller must
    // keep it alive until this returns.
    instance.InternalUninitialize();
    instance.SingletonState = SingletonStateEnum::Undefine;
}

}  // namespace

SingletonManager::Registry& SingletonManager::State() {
    static Registry registry;
    return registry;
}

engine::GameObject* SingletonManager::MonoSingletonGo() {
    Registry& r = State();
    // A host already being destroyed counts as gone, otherwise new component singletons would be
    // attached to an object about to disappear.
    if (r.MonoSingletonGo.Get() == nullptr || r.MonoSingletonGo->IsDestroying()) {
        engine::GameObject* go = engine::GameObject::Create("MonoSingleton");
        engine::DontDestroyOnLoad(go);
        r.MonoSingletonGo = go;
    }
    return r.MonoSingletonGo.Get();
}

bool SingletonManager::Add(const std::shared_ptr<Singleton>& instance) {
    Registry& r = State();
    if (!instance || std::find(r.Plain.begin(), r.Plain.end(), instance) != r.Plain.end()) {
        return false;
    }
    if (!RunInitialize(*instance)) {
        return false;
    }
    // Listed only once Initialize() has succeeded, so a singleton registered from inside it lands
    // first. If A's Initialize() adds B, the list is B, A, and Clear() tears down A before the B
    // it relies on.
    r.Plain.push_back(instance);
    return true;
}

bool SingletonManager::Add(MonoSingleton* instance) {
    Registry& r = State();
    // The list holds handles and owns nothing, so the component's id must resolve back to this
    // same pointer before it is accepted.
    if (instance == nullptr || instance->IsDestroying() ||
        engine::ResolveComponent(instance->Id()) != instance) {
        return false;
    }
    const engine::Handle<MonoSingleton> handle(instance);
    if (std::find(r.Mono.begin(), r.Mono.end(), handle) != r.Mono.end()) {
        return false;
    }
    if (!RunInitialize(*instance)) {
        return false;
    }
    r.Mono.push_back(handle);
    return true;
}

void SingletonManager::Remove(Singleton* instance) {
    if (instance == nullptr) {
        return;
    }
    // InternalUninitialize() may drop the last owner; keep it alive to the end.
    std::shared_ptr<Singleton> keep = instance->weak_from_this().lock();
    auto& list = State().Plain;
    auto it = std::find_if(list.begin(), list.end(),
                           [instance](const auto& p) { return p.get() == instance; });
    // Unlisted before teardown, so code reached from Uninitialize() no longer finds it in
    // Singletons(). An instance that was not listed is still torn down.
    if (it != list.end()) {
        list.erase(it);
    }
    RunUninitialize(*instance);
}

void SingletonManager::Remove(MonoSingleton* instance) {
    if (instance == nullptr) {
        return;
    }
    auto& list = State().Mono;
    const engine::Handle<MonoSingleton> handle(instance);
    list.erase(std::remove(list.begin(), list.end(), handle), list.end());
    RunUninitialize(*instance);
}

void SingletonManager::Clear() {
    Registry& r = State();
    // Teardown may call Add() or Remove(), which change the registry's list; walking a moved-out
    // local keeps the iterators valid and holds a reference to each singleton until the loop ends.
    auto plain = std::move(r.Plain);
    r.Plain.clear();
    for (auto it = plain.rbegin(); it != plain.rend(); ++it) {
        RunUninitialize(**it);
    }
    auto mono = std::move(r.Mono);
    r.Mono.clear();
    for (auto it = mono.rbegin(); it != mono.rend(); ++it) {
        if (MonoSingleton* s = it->Get()) {  // components already swept are skipped
            RunUninitialize(*s);
        }
    }
    if (engine::GameObject* go = r.MonoSingletonGo.Get()) {
        engine::Destroy(go);
    }
    // Forgets the host at once, so the next MonoSingletonGo() creates a new one.
    r.MonoSingletonGo = engine::Handle<engine::GameObject>();
}

}  // namespace game
