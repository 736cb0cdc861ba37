// Engine core costs: a headless frame with many live components, object create/destroy
// churn through the sweep, and event raises, so loop overhead stays visible as content grows.
#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"
#include "engine/core/Event.h"
#include "engine/scene/GameObject.h"

namespace {

// Writes its transform in each Update, so a measured frame pays for a real transform change per
// component as well as for both virtual calls.
struct Spinner : engine::Component {
    float Angle = 0.0f;
    void FixedUpdate() override { Angle += 1.0f; }
    void Update() override { GetTransform().SetLocalEulerAngles({0.0f, Angle, 0.0f}); }
};

void BM_FrameWithComponents(benchmark::State& state) {
    engine::Engine eng;
    for (int i = 0; i < state.range(0); ++i) {
        engine::GameObject::Create("spinner")->AddComponent<Spinner>();
    }
    // Work done only on the new components' first frame falls in this untimed step, not in the
    // measured loop.
    eng.Step();
    for (auto _ : state) {
        eng.Step();
    }
    state.counters["components"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_FrameWithComponents)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

void BM_CreateDestroyChurn(benchmark::State& state) {
    engine::Engine eng;
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) {
            auto* go = engine::GameObject::Create("pop");
            go->AddComponent<Spinner>();
            engine::GameObject::Create("child", go);
            // Only the parent is destroyed explicitly, and before Step, so creation and removal
            // are both paid for within one iteration.
            engine::Destroy(go);
        }
        eng.Step();
    }
    // An item is one parent with its child: 100 per iteration, though Create runs 200 times.
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_CreateDestroyChurn)->Unit(benchmark::kMicrosecond);

void BM_EventRaise(benchmark::State& state) {
    engine::Event<int> ev;
    int sum = 0;
    // Sized once up front because each element's address is a handler's key; growing the vector
    // later would move them.
    std::vector<int> tokens(static_cast<std::size_t>(state.range(0)));
    for (int& t : tokens) {
        ev.Add(&t, [&sum](int v) { sum += v; });
    }
    for (auto _ : state) {
        ev.Raise(1);
    }
    // Makes the total count as used, so the handlers' additions can't be optimised away.
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_EventRaise)->Arg(1)->Arg(32)->Arg(256);

}  // namespace

BENCHMARK_MAIN();
