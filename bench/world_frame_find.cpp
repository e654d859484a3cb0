// The registry's SN lookup on 1,000 units, against a plain hash-map lookup of the same SNs
// in the same run.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/log.hpp"
#include "engine/runtime.hpp"
#include "engine/testing.hpp"
#include "engine/time.hpp"
#include "ratio.hpp"
#include "scenes/scenes.hpp"
#include "world/battle_manager.hpp"
#include "world/network_obj.hpp"

namespace {

// Times two lookups over one shared query list: the battle registry's own and a hash map built
// from the same SNs. The first benchmark to run loads the battle scene and fills it; the other
// reuses that state, so both see identical hits and misses. The main function then reports the
// first time divided by the second.
constexpr int kUnits = 1000;

// SNs as the server hands them out (spread, not dense), and a lookup order that visits
// them all in a scrambled order, with a miss every eighth lookup.
struct Registry {
    std::vector<std::int32_t> sns;
    std::vector<std::int32_t> queries;
};

Registry& registry() {
    static Registry r = [] {
        engine::testing::reset_engine();
        engine::set_log_echo(false);
        scenes::register_all();
        engine::runtime().load_scene_now(scenes::kBattleScene);
        engine::testing::step_frames(1);
        world::BattleManager& bm = *world::BattleManager::current;
        Registry out;
        for (int i = 0; i < kUnits; ++i) {
            const std::int32_t sn = 1000 + i * 37;
            const engine::Vector3 at{20.0f + static_cast<float>(i % 25) * 10.0f, 0.0f,
                                     20.0f + static_cast<float>(i / 25) * 10.0f};
            bm.AddObject(sn, 10, 10, -1, at, 1 + i % 6);
            // Only SNs the registry can find again are kept, so both sides hold the same set.
            if (bm.FindUser(sn) != nullptr)
                out.sns.push_back(sn);
        }
        for (int i = 0; i < 4096; ++i) {
            // With 1,000 SNs, 7919 shares no factor with the size, so the index jumps about: 0,
            // 919, 838.
            const std::size_t k =
                static_cast<std::size_t>((i * 7919) % static_cast<int>(out.sns.size()));
            // SNs lie 37 apart, so one above a stored SN is never stored: i = 7 picks index 433,
            // SN 17021, and asks for 17022.
            out.queries.push_back(i % 8 == 7 ? out.sns[k] + 1 : out.sns[k]);
        }
        return out;
    }();
    return r;
}

void BM_FindUser(benchmark::State& state) {
    Registry& r = registry();
    // Read only after registry(), which loads the scene.
    const world::BattleManager& bm = *world::BattleManager::current;
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(bm.FindUser(r.queries[i]));
        // The mask wraps the index because there are 4096 queries, a power of two.
        i = (i + 1) & 4095;
    }
}
BENCHMARK(BM_FindUser);

void BM_HashMapFind(benchmark::State& state) {
    Registry& r = registry();
    std::unordered_map<std::int32_t, const void*> map;
    for (std::int32_t sn : r.sns)
        map.emplace(sn, &r);
    std::size_t i = 0;
    for (auto _ : state) {
        const auto it = map.find(r.queries[i]);
        benchmark::DoNotOptimize(it == map.end() ? nullptr : it->second);
        i = (i + 1) & 4095;
    }
}
BENCHMARK(BM_HashMapFind);

}  // namespace

int main(int argc, char** argv) {
    ironmere_bench::RatioSpec ratio;
    ratio.name = "world_find";
    // Must match the registered function names, or the ratio prints as FAILED.
    ratio.numerator = "BM_FindUser";
    ratio.denominator = "BM_HashMapFind";
    ratio.op = "<=";
    ratio.target = 2.0;
    return ironmere_bench::run_with_ratio(argc, argv, ratio);
}
