// Singleton registry: states, double registration, failed Initialize, re-entry, Clear.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "game/core/SingletonManager.h"

namespace {

using game::SingletonManager;
using game::SingletonStateEnum;

// Tests a static registry of singletons that are created on first access, set up through
// Initialize and torn down by Clear or DestroyInstance. The types below append to this shared list
// from their hooks, which lets a test compare the order of calls across types. Counter also
// records what it sees during its own Initialize and can be told to fail once. The registry and
// the list outlive a single test, so the fixture clears both.
std::vector<std::string> g_calls;

struct Counter : game::SingletonT<Counter> {
    // Works once: Initialize clears it as it fails, so the next attempt succeeds.
    static inline bool FailNext = false;
    static inline int Inits = 0;
    Counter* SeenDuringInit = nullptr;
    int StateDuringInit = -1;
    bool Initialize() override {
        ++Inits;
        if (FailNext) {
            FailNext = false;
            return false;
        }
        // Read inside the hook because the state has moved on to Normal by the time Instance()
        // returns.
        StateDuringInit = SingletonState;
        SeenDuringInit = Counter::Instance();  // re-entry must not build a second one
        g_calls.push_back("init Counter");
        return true;
    }
    void Uninitialize() override { g_calls.push_back("uninit Counter"); }
};

struct Other : game::SingletonT<Other> {
    bool Initialize() override { return true; }
    void Uninitialize() override { g_calls.push_back("uninit Other"); }
};

// The component kind of singleton: it is added to a game object first and then registered by
// pointer.
struct Host : game::MonoSingleton {
    bool Initialize() override { return true; }
    void Uninitialize() override { g_calls.push_back("uninit Host"); }
    void InternalUninitialize() override {}
};

class SingletonRegistry : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes before emptying g_calls, since Clear can itself append uninit entries from
        // leftover singletons.
        SingletonManager::Clear();
        g_calls.clear();
        Counter::Inits = 0;
    }
    void TearDown() override { SingletonManager::Clear(); }
    engine::Engine eng;
};

TEST_F(SingletonRegistry, InstanceIsVisibleDuringItsOwnInitialize) {
    Counter* c = Counter::Instance();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->SeenDuringInit, c);
    EXPECT_EQ(c->StateDuringInit, SingletonStateEnum::Creating);
    EXPECT_EQ(c->SingletonState, SingletonStateEnum::Normal);
    EXPECT_EQ(Counter::Inits, 1);
    EXPECT_EQ(SingletonManager::Singletons().size(), 1u);
}

TEST_F(SingletonRegistry, AddOfRegisteredInstanceIsRefusedWithoutInitialize) {
    Counter* c = Counter::Instance();
    EXPECT_FALSE(SingletonManager::Add(c->shared_from_this()));
    // The typed null pointer selects the shared_ptr overload and is refused like a duplicate.
    EXPECT_FALSE(SingletonManager::Add(std::shared_ptr<game::Singleton>()));
    EXPECT_EQ(Counter::Inits, 1);
}

TEST_F(SingletonRegistry, FailedInitializeYieldsNoneAndRetries) {
    Counter::FailNext = true;
    EXPECT_EQ(Counter::Instance(), nullptr);
    EXPECT_FALSE(Counter::IsValidate());
    Counter* c = Counter::Instance();
    ASSERT_NE(c, nullptr);
    // One failed attempt and one retry: a failed instance is dropped, not kept for the next
    // access.
    EXPECT_EQ(Counter::Inits, 2);
}

TEST_F(SingletonRegistry, DestroyAndClearUnwindInReverseOrder) {
    Counter::Instance();
    Other::Instance();
    auto* host = SingletonManager::MonoSingletonGo()->AddComponent<Host>();
    ASSERT_TRUE(SingletonManager::Add(host));
    EXPECT_FALSE(SingletonManager::Add(host));
    engine::Handle<engine::GameObject> hostGo(SingletonManager::MonoSingletonGo());
    SingletonManager::Clear();
    // Plain singletons go in reverse order of creation, Other before Counter. Host comes after
    // them although it was registered last, so components are torn down after the plain ones.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"init Counter", "uninit Other", "uninit Counter",
                                                 "uninit Host"}));
    EXPECT_FALSE(Counter::IsValidate());
    EXPECT_FALSE(Other::IsValidate());
    eng.Step();
    // The handle still refers to the old host object, which is gone after one engine step.
    EXPECT_EQ(hostGo.Get(), nullptr);
    EXPECT_NE(SingletonManager::MonoSingletonGo(), nullptr);  // a new host on next access
    Counter::Instance();
    // Destroying a single instance also takes it out of the registry, without needing Clear.
    Counter::DestroyInstance();
    EXPECT_FALSE(Counter::IsValidate());
    EXPECT_TRUE(SingletonManager::Singletons().empty());
}

}  // namespace
