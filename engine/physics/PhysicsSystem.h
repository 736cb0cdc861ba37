// The scene's physics: a PhysicsWorld stepped by the engine loop, the bridge from collider and
// rigidbody components to its bodies, transform sync, event delivery and scene queries.
#pragma once

#include "engine/core/Handle.h"
#include "engine/core/PhysicsHook.h"
#include "engine/physics/PhysicsWorld.h"

#include <functional>
#include <optional>
#include <vector>

namespace engine {

class Collider;
class Engine;
class GameObject;

struct RaycastHit {
    Collider* Hit = nullptr;
    glm::vec3 Point{0.0f};
    glm::vec3 Normal{0.0f, 1.0f, 0.0f};
    float Distance = 0.0f;
};

// Installs itself as the engine's physics hook for its lifetime. Each fixed tick: bodies of
// moving colliders take their objects' poses (a moved transform teleports the body), one world
// step runs, the moved bodies write their poses back, then the events are delivered.
//
// Events go out in the world's order (by object id, then pair), each pair once per tick, first
// to the object with the smaller id, then to the other. CollisionInfo::Normal points from the
// other object toward the receiver; triggers carry a zero point and normal.
class PhysicsSystem : public PhysicsHook {
public:
    explicit PhysicsSystem(Engine& engine);
    ~PhysicsSystem() override;
    PhysicsSystem(const PhysicsSystem&) = delete;
    PhysicsSystem& operator=(const PhysicsSystem&) = delete;

    // The physics of the current engine, or nullptr.
    static PhysicsSystem* Current();

    PhysicsWorld& World() { return _world; }
    const PhysicsWorld& World() const { return _world; }

    void Step(float dt) override;
    void DispatchEvents() override;
    void OnObjectDestroyed(GameObjectId id) override;

    // Colliders whose shapes overlap the sphere, ordered by object id.
    std::vector<Collider*> OverlapSphere(glm::vec3 center, float radius,
                                         QueryTriggers triggers = QueryTriggers::Collide) const;
    std::optional<RaycastHit> Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                      QueryTriggers triggers = QueryTriggers::Ignore) const;

    // The collider that owns a body, or nullptr.
    Collider* ColliderOf(BodyId body) const;

    // The pose an object driven by a Rigidbody is drawn with between two steps: `alpha` of
    // the way from its pose before the last step to its pose after it. False when the object
    // has no such body, or was moved by hand after the step (it is then drawn where it is).
    bool DrawnPose(const GameObject& object, float alpha, glm::vec3& position,
                   glm::quat& rotation) const;
    // The same for every such object, in no particular order.
    void ForEachDrawnPose(
        float alpha,
        const std::function<void(const GameObject&, const glm::vec3&, const glm::quat&)>& fn) const;

    // Identifies this system's bodies: a collider's body id from an earlier system is void.
    uint64_t Serial() const { return _serial; }

private:
    friend class Collider;
    void Attach(Collider& collider);
    void Detach(Collider& collider);

    Engine* _engine;
    PhysicsWorld _world;
    uint64_t _serial;
    std::vector<ComponentId> _colliderOfBody;  // by body index
    std::vector<ComponentId> _moving;          // colliders that follow or drive their object
    std::vector<ContactEvent> _pending;        // events of the last step, not yet delivered
};

// Packs an object id into the world's user id, so the world's order is the object order.
inline uint64_t UserIdOf(GameObjectId id) {
    return (uint64_t(id.Index) << 32) | id.Generation;
}

}  // namespace engine
