// Recycles scene objects made from templates: one holder object per template under the
// "GOPool" object, idle copies handed out oldest first.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Template.h"

namespace game {

class GOPool : public engine::Component {
public:
    class GOPoolObj {
    public:
        GOPoolObj(engine::GameObject* myGo, const engine::Template* goTemplate);
        engine::GameObject* GetInstance();
        void RecycleInstance(engine::GameObject* go);
        void Destroy();

        engine::GameObject* MyGo() const { return _myGo.Get(); }
        const engine::Template* GOTemplate() const { return _goTemplate; }
        std::size_t IdleCount() const { return _gos.size(); }
        bool IsIdle(const engine::GameObject* go) const;

    private:
        engine::Handle<engine::GameObject> _myGo;
        const engine::Template* _goTemplate;
        std::vector<engine::Handle<engine::GameObject>> _gos;  // idle, oldest first
    };

    // The live pool, or nullptr.
    static GOPool* Instance() { return _instance.Get(); }
    // Creates the pool in the current scene; a second call while one lives logs and
    // changes nothing.
    static void Init();
    // Destroys every idle instance and clears Instance.
    void Destroy();

    engine::GameObject* GetInstance(const engine::Template& goTemplate);
    // `go` need not have come from this pool. An object already idle under any template is
    // refused (logged): two later gets would share it.
    void RecycleInstance(const engine::Template& goTemplate, engine::GameObject* go);
    GOPoolObj& EnsureDictHasKey(const engine::Template& key);

    void OnDestroy() override;

private:
    static engine::Handle<GOPool> _instance;
    std::unique_ptr<std::map<const engine::Template*, std::unique_ptr<GOPoolObj>>> _goPoolDict;
};

}  // namespace game
