// One engine frame over 10,000 live components whose update is empty, against a plain loop
// of the same virtual calls over the same components.

#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core.hpp"
#include "engine/testing.hpp"
#include "ratio.hpp"

namespace {

// Both benchmarks start from build(), which resets the engine before filling it, so each measures
// the same population whichever runs first. One leaves the visiting of components to the runtime's
// step, the other calls update() through the base pointers build() returned. main asks for a time
// ratio of at most 3 between them.
constexpr int objects = 1000;
constexpr int per_object = 10;
constexpr int components = objects * per_object;

struct Empty : engine::Component {
    void update() override {}
};

std::vector<engine::Component*> build() {
    engine::testing::reset_engine();
    std::vector<engine::Component*> all;
    all.reserve(components);
    for (int i = 0; i < objects; ++i) {
        engine::Object* o = engine::create_object("unit");
        for (int k = 0; k < per_object; ++k)
            all.push_back(o->add_component<Empty>());
    }
    engine::runtime().step(0.0f);  // the start pass
    return all;
}

void BM_engine_frame(benchmark::State& state) {
    build();
    for (auto _ : state)
        engine::runtime().step(1.0f / 60.0f);
    // Inverting the rate gives seconds per component: 100 iterations in 10 ms are 1,000,000
    // updates, so 1e-8, which the console shows as 10n.
    state.counters["ns_per_component"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * components,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_engine_frame);

void BM_plain_virtual_loop(benchmark::State& state) {
    const std::vector<engine::Component*> all = build();
    for (auto _ : state) {
        for (engine::Component* c : all)
            c->update();
        // Makes the compiler assume memory has changed, so it must reload the pointers on the next
        // pass and cannot merge passes.
        benchmark::ClobberMemory();
    }
    state.counters["ns_per_component"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * components,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_plain_virtual_loop);

}  // namespace

int main(int argc, char** argv) {
    engine::set_log_echo(false);
    return ironmere_bench::run_with_ratio(argc, argv,
                                          {.name = "engine_frame",
                                           .numerator = "BM_engine_frame",
                                           .denominator = "BM_plain_virtual_loop",
                                           .op = "<=",
                                           .target = 3});
}
