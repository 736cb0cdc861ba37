// The base library's singleton registry: plain singletons (Singleton, Singleton<T>) and
// component singletons (MonoSingleton), with their registration states.
#pragma once

#include <memory>

#include "engine/scene/Component.h"

namespace game {

class SingletonStateEnum {
public:
    static constexpr int Undefine = 0;    // not registered
    static constexpr int Creating = 1;    // Initialize() is running
    static constexpr int Normal = 2;      // registered and live
    static constexpr int Destroying = 3;  // Uninitialize() is running
};

class Singleton : public std::enable_shared_from_this<Singleton> {
public:
    virtual ~Singleton() = default;
    virtual bool Initialize() = 0;
    virtual void Uninitialize() = 0;
    virtual void InternalUninitialize() = 0;

    int SingletonState = SingletonStateEnum::Undefine;
};

class MonoSingleton : public engine::Component {
public:
    virtual bool Initialize() = 0;
    virtual void Uninitialize() = 0;
    virtual void InternalUninitialize() = 0;

    int SingletonState = SingletonStateEnum::Undefine;
};

}  // namespace game
