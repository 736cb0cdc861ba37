// Contact and trigger events of a step: the touching pairs read off the manifolds, merged
// with the last step's into enter, stay and exit in event order.
#include "engine/physics/PhysicsWorldImpl.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace engine {

using physics_detail::EventOrder;
using physics_detail::ToGlm;

namespace {

// A pair counts as touching when some contact point is closer than this (resting bodies sit
// a hair inside or outside each other). Triggers need an overlap deeper than that hair, so a
// body resting on ground does not "enter" a trigger volume whose top is that ground.
constexpr float kContactSlop = 0.01f;

}  // namespace

void PhysicsWorld::Impl::CollectTouchingPairs() {
    Current.clear();
    const int n = Dispatch.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = Dispatch.getManifoldByIndexInternal(i);
        // Most manifolds of a step hold no point; they need not reach their bodies.
        const int points = m->getNumContacts();
        if (points == 0) {
            continue;
        }
        const auto* b0 = static_cast<const Body*>(m->getBody0()->getUserPointer());
        const auto* b1 = static_cast<const Body*>(m->getBody1()->getUserPointer());
        if (!b0 || !b1 || b0 == b1) {
            continue;
        }
        const bool trigger = b0->Trigger || b1->Trigger;
        const float limit = trigger ? -kContactSlop : kContactSlop;
        int best = -1;
        float bestDist = limit;
        for (int p = 0; p < points; ++p) {
            const float d = m->getContactPoint(p).getDistance();
            if (d < bestDist) {
                bestDist = d;
                best = p;
            }
        }
        if (best < 0) {
            continue;
        }
        const btManifoldPoint& cp = m->getContactPoint(best);
        const bool zeroFirst = b0->User != b1->User ? b0->User < b1->User : b0->Index < b1->Index;
        const Body& a = zeroFirst ? *b0 : *b1;
        const Body& b = zeroFirst ? *b1 : *b0;
        PairRecord& r = Current.emplace_back();
        r.Manifold = i;
        ContactEvent& e = r.Event;
        e.IsTrigger = trigger;
        e.A = IdOf(a);
        e.B = IdOf(b);
        e.UserA = a.User;
        e.UserB = b.User;
        e.Point =
            ToGlm(b0->Index > b1->Index ? cp.getPositionWorldOnA() : cp.getPositionWorldOnB());
        // Bullet's normal points from body1 toward body0.
        e.Normal = ToGlm(zeroFirst ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB);
    }
    // Two manifolds for one pair (compound shapes) merge into one record: the first.
    std::sort(Current.begin(), Current.end(), [](const PairRecord& x, const PairRecord& y) {
        if (EventOrder(x.Event, y.Event)) {
            return true;
        }
        return !EventOrder(y.Event, x.Event) && x.Manifold < y.Manifold;
    });
    Current.erase(std::unique(Current.begin(), Current.end(),
                              [](const PairRecord& x, const PairRecord& y) {
                                  return x.Event.A.Index == y.Event.A.Index &&
                                         x.Event.B.Index == y.Event.B.Index;
                              }),
                  Current.end());
}

void PhysicsWorld::Impl::ReorderPrevious() {
    std::erase_if(Previous, [this](PairRecord& r) {
        const Body* a = Get(r.Event.A);
        const Body* b = Get(r.Event.B);
        if (!a || !b) {
            return true;
        }
        ContactEvent& e = r.Event;
        e.UserA = a->User;
        e.UserB = b->User;
        const bool swap = a->User != b->User ? a->User > b->User : a->Index > b->Index;
        if (swap) {
            std::swap(e.A, e.B);
            std::swap(e.UserA, e.UserB);
            e.Normal = -e.Normal;
        }
        return false;
    });
    std::sort(Previous.begin(), Previous.end(), [](const PairRecord& x, const PairRecord& y) {
        return EventOrder(x.Event, y.Event);
    });
}

void PhysicsWorld::Impl::GatherEvents() {
    CollectTouchingPairs();
    if (UsersChanged) {
        ReorderPrevious();
        UsersChanged = false;
    }
    Events.clear();
    const auto emit = [this](ContactPhase phase, const ContactEvent& from) {
        ContactEvent& e = Events.emplace_back(from);
        e.Phase = phase;
    };
    // A pair of the last step ends unless it still touches; a removed body's pairs end
    // silently, and its slot may already hold a new body.
    const auto ended = [&](const ContactEvent& before) {
        if (Get(before.A) && Get(before.B)) {
            emit(ContactPhase::Exit, before);
        }
    };
    size_t i = 0, j = 0;
    while (i < Current.size() || j < Previous.size()) {
        if (j == Previous.size() ||
            (i < Current.size() && EventOrder(Current[i].Event, Previous[j].Event))) {
            emit(ContactPhase::Enter, Current[i++].Event);
        } else if (i == Current.size() || EventOrder(Previous[j].Event, Current[i].Event)) {
            ended(Previous[j++].Event);
        } else {
            const ContactEvent& now = Current[i++].Event;
            const ContactEvent& before = Previous[j++].Event;
            if (now.A == before.A && now.B == before.B) {
                emit(ContactPhase::Stay, now);
            } else {
                // Same slots, other bodies: the old pair's bodies are gone.
                ended(before);
                emit(ContactPhase::Enter, now);
            }
        }
    }
    std::swap(Previous, Current);
}

std::span<const ContactEvent> PhysicsWorld::Events() const {
    return _impl->Events;
}

}  // namespace engine
