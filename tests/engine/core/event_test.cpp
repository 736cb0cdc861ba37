// Event: append order, remove takes the most recent equal entry, raise on a snapshot,
// dead component subscribers skipped.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Event.h"
#include "engine/scene/GameObject.h"

namespace {

struct Listener {
    std::vector<std::string>* Out;
    std::string Name;
    void OnHit(int v) { Out->push_back(Name + std::to_string(v)); }
    void OnOther(int v) { Out->push_back(Name + "other" + std::to_string(v)); }
};

TEST(Event, AddRemoveRaiseSemantics) {
    std::vector<std::string> out;
    Listener a{&out, "a"}, b{&out, "b"};
    engine::Event<int> ev;
    ev.Raise(0);  // empty: nothing happens
    ev.Add(&a, &Listener::OnHit);
    ev.Add(&b, &Listener::OnHit);
    ev.Add(&a, &Listener::OnHit);  // twice: runs twice
    ev.Raise(1);
    EXPECT_EQ(out, (std::vector<std::string>{"a1", "b1", "a1"}));
    out.clear();
    EXPECT_FALSE(ev.Remove(&a, &Listener::OnOther));  // same target, other method
    EXPECT_FALSE(ev.Remove(&b, &Listener::OnOther));
    EXPECT_TRUE(ev.Remove(&a, &Listener::OnHit));  // the last "a" goes
    ev.Raise(2);
    EXPECT_EQ(out, (std::vector<std::string>{"a2", "b2"}));
}

TEST(Event, RaiseUsesSnapshotTakenAtStart) {
    engine::Event<> ev;
    int late = 0, first = 0, removed = 0;
    int tokenLate = 0, tokenRemoved = 0;
    ev.Add(&first, [&] {
        ++first;
        ev.Add(&tokenLate, [&] { ++late; });
        ev.Remove(&tokenRemoved);
    });
    ev.Add(&tokenRemoved, [&] { ++removed; });
    ev.Raise();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(late, 0);     // added during the raise: not in this one
    EXPECT_EQ(removed, 1);  // removed during the raise: still called in this one
    ev.Raise();
    EXPECT_EQ(late, 1);
    EXPECT_EQ(removed, 1);
}

TEST(Event, ConcurrentAddAndRemoveLoseNothing) {
    engine::Event<int> ev;
    constexpr int kThreads = 4;
    constexpr int kPerThread = 500;
    std::vector<int> tokens(kThreads * kPerThread);
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
        workers.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                int* token = &tokens[static_cast<std::size_t>(t * kPerThread + i)];
                ev.Add(token, [](int) {});
                if (i % 2 == 1) {
                    ev.Remove(token);  // every other entry goes again
                }
            }
        });
    }
    for (int i = 0; i < 200; ++i) {
        ev.Raise(i);  // raises meanwhile always see a whole list
    }
    for (auto& w : workers) {
        w.join();
    }
    EXPECT_EQ(ev.Count(), static_cast<std::size_t>(kThreads * kPerThread / 2));
}

struct Sub : engine::Component {
    int Hits = 0;
    void OnPing() { ++Hits; }
};

TEST(Event, DestroyedComponentSubscriberIsSkipped) {
    engine::Engine eng;
    engine::Event<> ev;
    auto* go = engine::GameObject::Create("s");
    Sub* s = go->AddComponent<Sub>();
    ev.Add(s, &Sub::OnPing);
    int owned = 0;
    ev.Add(
        &owned, [&] { ++owned; }, s->Id());
    ev.Raise();
    EXPECT_EQ(s->Hits, 1);
    engine::Destroy(go);
    eng.Step();
    ev.Raise();  // s is freed: must not be touched
    EXPECT_EQ(owned, 1);
    EXPECT_EQ(ev.Count(), 2u);  // the entries stay until removed; they are just skipped
}

}  // namespace
