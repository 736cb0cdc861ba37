// Multicast callback list. The list is immutable and swapped whole by compare-and-swap on
// every add or remove, so a raise walks the snapshot it started with and add/remove are
// lock-free against each other from any thread.
#pragma once

#include <array>
#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/Handle.h"

namespace engine {

// Identity of a component for subscriptions; defined with the component table.
ComponentId ComponentIdOf(const Component* component);

template <typename... Args>
class Event {
public:
    Event() : _list(std::make_shared<const List>()) {}
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    // Subscribe a member function. When `target` is a component the entry follows it by
    // handle: once the component is destroyed the entry is skipped, never called.
    template <typename T>
    void Add(T* target, void (T::*method)(Args...)) {
        Entry e;
        e.Target = target;
        e.Method = KeyOf(method);
        if constexpr (std::is_convertible_v<T*, const Component*>) {
            e.Owner = ComponentIdOf(target);
        }
        e.Fn = [target, method](Args... args) { (target->*method)(args...); };
        Install([&](const List& old) { return Appended(old, e); });
    }

    // Takes out the most recently added equal (target, method) entry; false if none.
    template <typename T>
    bool Remove(T* target, void (T::*method)(Args...)) {
        return RemoveWhere(target, KeyOf(method));
    }

    // Subscribe a callable identified by `token` (any address the caller owns). With an
    // `owner`, the entry is skipped once that component is gone.
    void Add(const void* token, std::function<void(Args...)> fn, ComponentId owner = {}) {
        Entry e;
        e.Target = token;
        e.Owner = owner;
        e.Fn = std::move(fn);
        Install([&](const List& old) { return Appended(old, e); });
    }

    bool Remove(const void* token) { return RemoveWhere(token, MethodKey{}); }

    // Calls every entry of the list as it was when the raise began, in order.
    void Raise(Args... args) const {
        std::shared_ptr<const List> snapshot = _list.load();
        for (const Entry& e : *snapshot) {
            if (e.Owner && ResolveComponent(e.Owner) == nullptr) {
                continue;
            }
            e.Fn(args...);
        }
    }

    std::size_t Count() const { return _list.load()->size(); }
    bool Empty() const { return Count() == 0; }
    void Clear() { _list.store(std::make_shared<const List>()); }

private:
    struct MethodKey {
        std::array<unsigned char, 2 * sizeof(void*)> Bytes{};
        const std::type_info* Type = nullptr;
        bool operator==(const MethodKey& o) const {
            return Bytes == o.Bytes && (Type == o.Type || (Type && o.Type && *Type == *o.Type));
        }
    };
    struct Entry {
        const void* Target = nullptr;
        MethodKey Method;
        ComponentId Owner;
        std::function<void(Args...)> Fn;
    };
    using List = std::vector<Entry>;

    template <typename M>
    static MethodKey KeyOf(M method) {
        static_assert(sizeof(M) <= sizeof(MethodKey::Bytes), "member pointer too large");
        MethodKey key;
        std::memcpy(key.Bytes.data(), &method, sizeof(M));
        key.Type = &typeid(M);
        return key;
    }

    static std::shared_ptr<const List> Appended(const List& old, const Entry& e) {
        auto next = std::make_shared<List>();
        next->reserve(old.size() + 1);
        *next = old;
        next->push_back(e);
        return next;
    }

    bool RemoveWhere(const void* target, const MethodKey& method) {
        bool removed = false;
        Install([&](const List& old) -> std::shared_ptr<const List> {
            removed = false;
            for (std::size_t i = old.size(); i-- > 0;) {
                if (old[i].Target == target && old[i].Method == method) {
                    auto next = std::make_shared<List>(old);
                    next->erase(next->begin() + static_cast<std::ptrdiff_t>(i));
                    removed = true;
                    return next;
                }
            }
            return nullptr;  // nothing to change
        });
        return removed;
    }

    // Builds a new list from the current one and swaps it in, retrying when another
    // thread changed the list meanwhile. A null result means "leave it as it is".
    template <typename Build>
    void Install(Build&& build) {
        std::shared_ptr<const List> old = _list.load();
        for (;;) {
            std::shared_ptr<const List> next = build(*old);
            if (!next || _list.compare_exchange_weak(old, next)) {
                return;
            }
        }
    }

    std::atomic<std::shared_ptr<const List>> _list;
};

}  // namespace engine
