// Pools of plain objects: ObjectPool<T> owns every element it ever made and hands them out
// last-released first; the static pools below share one pool per element type.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/core/Log.h"

namespace game {

template <typename T>
class ObjectPool {
public:
    using Action = std::function<void(T&)>;

    // Gives `m_ToReturn` back to `m_Pool` when it goes out of scope.
    class PooledObject {
    public:
        PooledObject(T* toReturn, ObjectPool* pool) : m_ToReturn(toReturn), m_Pool(pool) {}
        PooledObject(PooledObject&& o) noexcept
            : m_ToReturn(std::exchange(o.m_ToReturn, nullptr)), m_Pool(o.m_Pool) {}
        PooledObject(const PooledObject&) = delete;
        PooledObject& operator=(const PooledObject&) = delete;
        PooledObject& operator=(PooledObject&&) = delete;
        ~PooledObject() { Dispose(); }
        void Dispose() {
            if (m_ToReturn != nullptr && m_Pool != nullptr) {
                m_Pool->Release(std::exchange(m_ToReturn, nullptr));
            }
        }

    private:
        T* m_ToReturn;
        ObjectPool* m_Pool;
    };

    explicit ObjectPool(Action actionOnGet = {}, Action actionOnRelease = {},
                        bool collectionCheck = true)
        : _actionOnGet(std::move(actionOnGet)),
          _actionOnRelease(std::move(actionOnRelease)),
          _collectionCheck(collectionCheck) {}
    ObjectPool(const ObjectPool&) = delete;
    ObjectPool& operator=(const ObjectPool&) = delete;

    // The pool owns the element; it stays valid as long as the pool lives.
    T* Get() {
        T* element;
        if (!_stack.empty()) {
            element = _stack.back();
            _stack.pop_back();
            _idle.erase(element);
        } else {
            _all.push_back(std::make_unique<T>());
            element = _all.back().get();
            _owned.insert(element);
        }
        if (_actionOnGet) {
            _actionOnGet(*element);
        }
        return element;
    }

    PooledObject Get(T*& v) {
        v = Get();
        return PooledObject(v, this);
    }

    // With the collection check, an element already idle here (or one this pool never
    // made) is refused with a log line: otherwise two Get() calls would share it.
    void Release(T* element) {
        if (element == nullptr) {
            return;
        }
        if (_collectionCheck) {
            if (_idle.count(element) != 0) {
                engine::Log().error("ObjectPool<{}>: element released twice; refused",
                                    typeid(T).name());
                return;
            }
            if (_owned.count(element) == 0) {
                engine::Log().error("ObjectPool<{}>: element not made by this pool; refused",
                                    typeid(T).name());
                return;
            }
        }
        if (_actionOnRelease) {
            _actionOnRelease(*element);
        }
        _stack.push_back(element);
        if (_collectionCheck) {
            _idle.insert(element);
        }
    }

    int countAll() const { return static_cast<int>(_all.size()); }
    int countInactive() const { return static_cast<int>(_stack.size()); }
    int countActive() const { return countAll() - countInactive(); }

private:
    std::vector<T*> _stack;
    std::unordered_set<T*> _idle;   // what _stack holds, for the collection check
    std::unordered_set<T*> _owned;  // every element this pool made
    std::vector<std::unique_ptr<T>> _all;
    Action _actionOnGet;
    Action _actionOnRelease;
    bool _collectionCheck;
};

// The static face of a shared pool; `Owner::Pool()` makes the one pool with its settings.
template <typename T, typename Owner>
class SharedPoolAccess {
public:
    static T* Get() { return Owner::Pool().Get(); }
    static typename ObjectPool<T>::PooledObject Get(T*& value) { return Owner::Pool().Get(value); }
    static void Release(T* toRelease) { Owner::Pool().Release(toRelease); }
};

// One shared pool per element type, elements kept as they were last used.
template <typename T>
class GenericPool : public SharedPoolAccess<T, GenericPool<T>> {
public:
    static ObjectPool<T>& Pool() {
        static ObjectPool<T> s_Pool({}, {}, true);
        return s_Pool;
    }
};

// As GenericPool, without the double-release check.
template <typename T>
class UnsafeGenericPool : public SharedPoolAccess<T, UnsafeGenericPool<T>> {
public:
    static ObjectPool<T>& Pool() {
        static ObjectPool<T> s_Pool({}, {}, false);
        return s_Pool;
    }
};

// Pools of collections; a released collection is emptied before it goes back.
template <typename C>
class CollectionPool : public SharedPoolAccess<C, CollectionPool<C>> {
public:
    static ObjectPool<C>& Pool() {
        static ObjectPool<C> s_Pool(
            {}, [](C& c) { c.clear(); }, true);
        return s_Pool;
    }
};

template <typename T>
class ListPool : public CollectionPool<std::vector<T>> {};

template <typename T>
class HashSetPool : public CollectionPool<std::unordered_set<T>> {};

template <typename TKey, typename TValue>
class DictionaryPool : public CollectionPool<std::unordered_map<TKey, TValue>> {};

}  // namespace game
