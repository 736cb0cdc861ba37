// Registration of singletons in order, their Initialize/Uninitialize calls, and the kept
// "MonoSingleton" host object for component singletons.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/scene/GameObject.h"
#include "game/core/Singleton.h"

namespace game {

class SingletonManager {
public:
    // The "MonoSingleton" host object, created (and kept across loads) on first access.
    static engine::GameObject* MonoSingletonGo();

    // False for none, an instance already registered, or a failed Initialize().
    static bool Add(const std::shared_ptr<Singleton>& instance);
    static bool Add(MonoSingleton* instance);
    static void Remove(Singleton* instance);
    static void Remove(MonoSingleton* instance);
    // Unregisters everything, last registered first, and destroys the host object.
    static void Clear();

    static const std::vector<std::shared_ptr<Singleton>>& Singletons() { return State().Plain; }
    static std::size_t MonoSingletonCount() { return State().Mono.size(); }

private:
    struct Registry {
        std::vector<std::shared_ptr<Singleton>> Plain;
        std::vector<engine::Handle<MonoSingleton>> Mono;
        engine::Handle<engine::GameObject> MonoSingletonGo;
    };
    static Registry& State();
};

// A plain singleton of concrete class T (default-constructible), registered on first use.
template <typename T>
class SingletonT : public Singleton {
public:
    static T* Instance() { return GetInstance(); }

    static T* GetInstance() {
        if (_instance) {
            return _instance.get();
        }
        // Stored before it initialises: Initialize() may reach code that asks for the
        // instance and must get this one, not build a second.
        _instance = std::make_shared<T>();
        if (!SingletonManager::Add(_instance)) {
            _instance.reset();  // the next call tries again
            return nullptr;
        }
        return _instance.get();
    }

    static bool IsValidate() { return _instance != nullptr; }

    static void DestroyInstance() {
        if (_instance) {
            SingletonManager::Remove(_instance.get());
        }
    }

    void InternalUninitialize() override { _instance.reset(); }

private:
    static inline std::shared_ptr<T> _instance;
};

}  // namespace game
