// GOPool: holder objects, naming of pooled copies and tear-down.
#include "game/core/GOPool.h"

#include <algorithm>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace game {

// Lends out scene objects built from templates and takes them back for reuse. Both directions look
// up the template's entry in _goPoolDict by address, creating it on demand, and that entry queues
// its idle copies. A lent copy leaves the queue and is not tracked until it is recycled. Init must
// run before Instance() finds a pool; Destroy empties it, and OnDestroy runs Destroy again when
// the component dies.
engine::Handle<GOPool> GOPool::_instance;

void GOPool::Init() {
    if (Instance() != nullptr) {
        engine::Log().info("已有Instance，不可再次Init。若确需Init，请先调用Destroy！");
        return;
    }
    engine::GameObject* go = engine::GameObject::Create("GOPool");
    GOPool* pool = go->AddComponent<GOPool>();
    pool->_goPoolDict =
        std::make_unique<std::map<const engine::Template*, std::unique_ptr<GOPoolObj>>>();
    _instance = pool;
}

// A second run finds no dictionary and changes nothing, which matters because OnDestroy calls this
// again. The component and its object stay alive.
void GOPool::Destroy() {
    if (_goPoolDict) {
        for (auto& [key, obj] : *_goPoolDict) {
            obj->Destroy();
        }
        _goPoolDict.reset();
    }
    // Only the registered pool clears the handle, so an old pool dying after a new Init leaves the
    // new one registered.
    if (_instance.Get() == this) {
        _instance = engine::Handle<GOPool>();
    }
}

void GOPool::OnDestroy() {
    Destroy();
}

// Templates are told apart by address, so each must outlive its entry.
GOPool::GOPoolObj& GOPool::EnsureDictHasKey(const engine::Template& key) {
    if (!_goPoolDict) {
        _goPoolDict =
            std::make_unique<std::map<const engine::Template*, std::unique_ptr<GOPoolObj>>>();
    }
    auto it = _goPoolDict->find(&key);
    // An entry whose holder was destroyed is replaced, and its list of idle handles goes with it.
    if (it == _goPoolDict->end() || it->second->MyGo() == nullptr) {
        engine::GameObject* holder = engine::GameObject::Create(key.Name, &GetGameObject());
        auto obj = std::make_unique<GOPoolObj>(holder, &key);
        it = _goPoolDict->insert_or_assign(&key, std::move(obj)).first;
    }
    return *it->second;
}

engine::GameObject* GOPool::GetInstance(const engine::Template& goTemplate) {
    return EnsureDictHasKey(goTemplate).GetInstance();
}

void GOPool::RecycleInstance(const engine::Template& goTemplate, engine::GameObject* go) {
    // Only the other templates are searched here; the entry's own RecycleInstance checks its own
    // list.
    if (go != nullptr && _goPoolDict) {
        for (const auto& [key, obj] : *_goPoolDict) {
            if (key != &goTemplate && obj->IsIdle(go)) {
                engine::Log().error(
                    "GOPool: '{}' is already idle in the pool of '{}'; recycle into '{}' ignored",
                    go->Name(), key->Name, goTemplate.Name);
                return;
            }
        }
    }
    EnsureDictHasKey(goTemplate).RecycleInstance(go);
}

GOPool::GOPoolObj::GOPoolObj(engine::GameObject* myGo, const engine::Template* goTemplate)
    : _myGo(myGo), _goTemplate(goTemplate) {}

engine::GameObject* GOPool::GOPoolObj::GetInstance() {
    // Idle copies destroyed behind the pool's back are dropped, never handed out.
    std::erase_if(_gos, [](const auto& h) { return h.Get() == nullptr || h->IsDestroying(); });
    if (_gos.empty()) {
        engine::GameObject* holder = _myGo.Get();
        engine::GameObject* copy = engine::Instantiate(
            *_goTemplate, holder != nullptr ? &holder->GetTransform() : nullptr);
        if (copy == nullptr) {
            return nullptr;  // the template could not be built (logged)
        }
        copy->SetName(_goTemplate->Name + "_0");
        _gos.emplace_back(copy);
    }
    // A reused copy comes out as it was recycled, inactive and under the holder; the caller
    // activates and places it.
    engine::GameObject* go = _gos.front().Get();
    _gos.erase(_gos.begin());
    return go;
}

bool GOPool::GOPoolObj::IsIdle(const engine::GameObject* go) const {
    return std::any_of(_gos.begin(), _gos.end(), [go](const auto& h) { return h.Get() == go; });
}

void GOPool::GOPoolObj::RecycleInstance(engine::GameObject* go) {
    if (go == nullptr || go->IsDestroying()) {
        return;
    }
    const engine::Handle<engine::GameObject> handle(go);
    if (IsIdle(go)) {
        // Recycling an idle copy again would let two later gets share it.
        engine::Log().error("GOPool: '{}' is already idle in the pool; recycle ignored",
                            go->Name());
        return;
    }
    // The suffix is the idle count before this copy joins: with two idle copies of "Coin", the
    // next becomes "Coin_2". Names can repeat.
    go->SetName(_goTemplate->Name + "_" + std::to_string(_gos.size()));
    engine::Transform& t = go->GetTransform();
    if (engine::GameObject* holder = _myGo.Get()) {
        t.SetParent(&holder->GetTransform(), false);
    }
    t.SetLocalPosition(glm::vec3(0.0f));
    t.SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    t.SetLocalScale(glm::vec3(1.0f));
    go->SetActive(false);
    _gos.push_back(handle);
}

// Idle copies are children of the holder, so destroying it takes them along.
void GOPool::GOPoolObj::Destroy() {
    _gos.clear();
    if (engine::GameObject* holder = _myGo.Get()) {
        engine::Destroy(holder);
    }
}

}  // namespace game
