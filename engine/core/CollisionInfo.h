// What a contact or trigger callback learns about the pair: the other object and both
// colliders by id, plus one contact point and normal (zero for triggers).
#pragma once

#include <glm/vec3.hpp>

#include "engine/core/Handle.h"

namespace engine {

struct CollisionInfo {
    GameObjectId Other;
    ComponentId OtherCollider;
    ComponentId ThisCollider;
    glm::vec3 Point{};
    glm::vec3 Normal{};
};

}  // namespace engine
