// Generation-counted ids for objects and components, and typed handles that resolve to
// nullptr once what they named has been destroyed (a freed slot bumps its generation).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <type_traits>

namespace engine {

class GameObject;
class Component;

// Index into the engine's object table plus the slot's generation. Generation 0 never
// names a live object, so a value-initialised id is null.
struct GameObjectId {
    std::uint32_t Index = 0;
    std::uint32_t Generation = 0;

    bool IsNull() const { return Generation == 0; }
    explicit operator bool() const { return !IsNull(); }
    friend bool operator==(const GameObjectId&, const GameObjectId&) = default;
    friend auto operator<=>(const GameObjectId&, const GameObjectId&) = default;
};

struct ComponentId {
    std::uint32_t Index = 0;
    std::uint32_t Generation = 0;

    bool IsNull() const { return Generation == 0; }
    explicit operator bool() const { return !IsNull(); }
    friend bool operator==(const ComponentId&, const ComponentId&) = default;
    friend auto operator<=>(const ComponentId&, const ComponentId&) = default;
};

// A generation never issued before in this process (never 0). Every slot of every table
// takes a fresh one when it is filled and when it is freed, so an id kept from an older
// engine (a previous test) or an older occupant can never match a live slot.
std::uint32_t FreshGeneration();

// Resolve through the current engine; nullptr when stale, null or no engine exists.
GameObject* ResolveObject(GameObjectId id);
Component* ResolveComponent(ComponentId id);

// A typed reference to a component (or, with T = GameObject, an object) that never
// dangles: Get() answers nullptr after the target was swept away.
template <typename T>
class Handle {
public:
    Handle() = default;
    Handle(T* target);  // NOLINT(google-explicit-constructor): handles stand in for pointers

    T* Get() const;
    T* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool IsNull() const { return _id.IsNull(); }
    auto Id() const { return _id; }
    friend bool operator==(const Handle&, const Handle&) = default;

private:
    using IdType = std::conditional_t<std::is_same_v<T, GameObject>, GameObjectId, ComponentId>;
    IdType _id{};
};

template <typename T>
Handle<T>::Handle(T* target) : _id(target != nullptr ? target->Id() : IdType{}) {}

template <typename T>
T* Handle<T>::Get() const {
    if constexpr (std::is_same_v<T, GameObject>) {
        return ResolveObject(_id);
    } else {
        // The generation check guarantees the slot still holds the object the id was
        // taken from, which was a T.
        return static_cast<T*>(ResolveComponent(_id));
    }
}

}  // namespace engine

template <>
struct std::hash<engine::GameObjectId> {
    std::size_t operator()(const engine::GameObjectId& id) const noexcept {
        return (static_cast<std::size_t>(id.Generation) << 32) ^ id.Index;
    }
};

template <>
struct std::hash<engine::ComponentId> {
    std::size_t operator()(const engine::ComponentId& id) const noexcept {
        return (static_cast<std::size_t>(id.Generation) << 32) ^ id.Index;
    }
};
