// Main-thread time of one frame of a battle scene holding 1,000 units: monsters chasing
// players within their leash, players walking to reported spots, hit-point bars and
// pending damage, as a share of a 60 Hz frame.

#include <cstdint>
#include <vector>

#include "engine/log.hpp"
#include "engine/runtime.hpp"
#include "engine/testing.hpp"
#include "engine/time.hpp"
#include "ratio.hpp"
#include "scenes/scenes.hpp"
#include "world/battle_manager.hpp"
#include "world/network_obj.hpp"
#include "world/object_state.hpp"

namespace {

constexpr int kPlayers = 300;
constexpr int kMonsters = 600;
constexpr int kResources = 100;
constexpr float kFrame = 1.0f / 60.0f;

struct Battle {
    std::vector<engine::Ref<world::NetworkObj>> players;
    std::vector<engine::Ref<world::NetworkObj>> monsters;
    std::vector<engine::Vector3> homes;
    std::int64_t frame = 0;
};

// Spots on open floor of scene 2 (the water lies at x 300-400, z 450-550 and x 600-650,
// z 100-200; the rocks are small and away from these rows).
engine::Vector3 spot(int i) {
    const int col = i % 30;
    const int row = i / 30;
    return {20.0f + 24.0f * static_cast<float>(col), 0.0f, 20.0f + 24.0f * static_cast<float>(row)};
}

Battle setup() {
    engine::testing::reset_engine();
    engine::set_log_echo(false);
    engine::journal().set_capacity(1000);
    scenes::register_all();
    engine::runtime().load_scene_now(scenes::kBattleScene);
    engine::testing::step_frames(1);
    world::BattleManager& bm = *world::BattleManager::current;
    bm.m_MySN = 1;
    Battle b;
    std::int32_t sn = 100;
    for (int i = 0; i < kPlayers; ++i) {
        engine::Vector3 home = spot(i);
        while (!world::cast_floor(home.x, home.z).on_floor)
            home.x += 12.0f;
        bm.AddPlayer(++sn, 100, 100, -1, home, 5);
        b.players.emplace_back(bm.FindUser(sn));
        b.homes.push_back(home);
    }
    // Two monsters per player, spawned beside it: they chase it and strike it.
    for (int i = 0; i < kMonsters; ++i) {
        const int p = i % kPlayers;
        engine::Vector3 at = b.homes[p] + engine::Vector3(i < kPlayers ? 3.0f : -3.0f, 0.0f, 2.0f);
        while (!world::cast_floor(at.x, at.z).on_floor)
            at.z += 1.0f;
        bm.AddMonster(++sn, 200, 200, 101 + p, at, 1 + i % 15);
        b.monsters.emplace_back(bm.FindUser(sn));
    }
    for (int i = 0; i < kResources; ++i) {
        engine::Vector3 at = b.homes[i * 3] + engine::Vector3(0.0f, 0.0f, 8.0f);
        while (!world::cast_floor(at.x, at.z).on_floor)
            at.x += 7.0f;
        bm.AddObject(++sn, 50, 50, -1, at, 1 + i % 6);
    }
    engine::testing::step_frames(30, kFrame);
    return b;
}

void BM_BattleFrame(benchmark::State& state) {
    Battle b = setup();
    world::BattleManager& bm = *world::BattleManager::current;
    std::int64_t units = 0;
    for (auto _ : state) {
        // Each frame a twentieth of the players get a new reported spot near home (a report
        // every 0.33 s per player), and a few units get new hit points from the server.
        const int first = static_cast<int>(b.frame % 20);
        for (int i = first; i < kPlayers; i += 20) {
            if (world::NetworkObj* p = b.players[static_cast<std::size_t>(i)].get()) {
                const float step = static_cast<float>((b.frame / 20) % 4);
                p->PosMove(b.homes[static_cast<std::size_t>(i)] +
                           engine::Vector3(step, 0.0f, 4.0f - step));
            }
        }
        for (int i = first; i < kMonsters; i += 20) {
            if (world::NetworkObj* m = b.monsters[static_cast<std::size_t>(i)].get()) {
                if (world::ObjectState* hp = m->objstate.get())
                    hp->SetHP(100 + static_cast<int>(b.frame % 100));
            }
        }
        engine::runtime().step(kFrame);
        ++b.frame;
        units = static_cast<std::int64_t>(bm.unit_count());
    }
    state.counters["units"] = static_cast<double>(units);
}
BENCHMARK(BM_BattleFrame)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    ironmere_bench::RatioSpec ratio;
    ratio.name = "world_frame";
    ratio.numerator = "BM_BattleFrame";
    ratio.denominator_ns = 16.7e6;
    ratio.op = "<=";
    ratio.target = 0.06;
    return ironmere_bench::run_with_ratio(argc, argv, ratio);
}
