// Test helper shared by the physics world's test files: the contact events of one pair.
#pragma once

#include <vector>

#include "engine/physics/PhysicsWorld.h"

namespace engine::testing_support {

// This step's events between `a` and `b`, in either order, as the world reported them.
inline std::vector<ContactEvent> EventsOf(const PhysicsWorld& w, BodyId a, BodyId b) {
    std::vector<ContactEvent> out;
    for (const ContactEvent& e : w.Events()) {
        if ((e.A == a && e.B == b) || (e.A == b && e.B == a)) {
            out.push_back(e);
        }
    }
    return out;
}

}  // namespace engine::testing_support
