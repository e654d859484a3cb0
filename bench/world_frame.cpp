// Main-thread time of one frame of a battle scene holding 1,000 and 10,000 units: monsters
// chasing players within their leash, players walking to reported spots, hit-point bars and
// pending damage, as a share of a 60 Hz frame. The scene's battle session stays connected
// to a loopback server for the whole run (it answers the version check and the join), so
// every measured frame is a frame of the battle; the live unit count is reported, and a run
// that ends with any other count than it set up fails.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "battle/main_title.hpp"
#include "engine/log.hpp"
#include "engine/runtime.hpp"
#include "engine/scene.hpp"
#include "engine/settings.hpp"
#include "engine/testing.hpp"
#include "engine/time.hpp"
#include "quiet_battle_server.hpp"
#include "ratio.hpp"
#include "scenes/scenes.hpp"
#include "world/battle_manager.hpp"
#include "world/network_obj.hpp"
#include "world/object_state.hpp"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr std::int32_t kOwnSn = 1;

// A battle of `units` units: 30 % players, 60 % monsters (two beside each player, chasing
// and striking it), 10 % world resources.
struct Battle {
    int units = 0;
    int players = 0;
    std::unique_ptr<ironmere_bench::QuietBattleServer> server;
    std::vector<engine::Ref<world::NetworkObj>> player_units;
    std::vector<engine::Ref<world::NetworkObj>> monster_units;
    std::vector<engine::Vector3> homes;
    std::int64_t frame = 0;

    // The players' home spots: a grid over the open floor of scene 2 (the water lies at
    // x 300-400, z 450-550 and x 600-650, z 100-200; a spot on it moves along its row).
    engine::Vector3 spot(int i) const {
        const int columns = players <= 300 ? 30 : 60;
        const int rows = (players + columns - 1) / columns;
        const float dx = 720.0f / static_cast<float>(columns);
        const float dz = 700.0f / static_cast<float>(rows);
        return {20.0f + dx * static_cast<float>(i % columns), 0.0f,
                20.0f + dz * static_cast<float>(i / columns)};
    }

    // False with the reason when the battle could not be set up.
    bool setup(int count, std::string& why) {
        units = count;
        players = count * 3 / 10;
        const int monsters = count * 6 / 10;
        const int resources = count - players - monsters;
        server.reset();
        engine::testing::reset_engine();
        engine::set_log_echo(false);
        engine::set_console_echo(false);
        engine::journal().set_capacity(1000);
        server = std::make_unique<ironmere_bench::QuietBattleServer>(kOwnSn);
        engine::settings().set_override("battle.port", std::to_string(server->port()));
        engine::settings().set_override("world.max_units", std::to_string(count + 16));
        scenes::register_all();
        engine::runtime().load_scene_now(scenes::kBattleScene);
        // Connected and joined before any unit comes.
        for (int i = 0; i < 5000 && !joined(); ++i) {
            engine::runtime().step(0.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (!joined()) {
            why = "the battle session did not join the loopback server";
            return false;
        }
        world::BattleManager& bm = *world::BattleManager::current;
        std::int32_t sn = 100;
        for (int i = 0; i < players; ++i) {
            engine::Vector3 home = spot(i);
            while (!world::cast_floor(home.x, home.z).on_floor)
                home.x += 12.0f;
            bm.AddPlayer(++sn, 100, 100, -1, home, 5);
            player_units.emplace_back(bm.FindUser(sn));
            homes.push_back(home);
        }
        for (int i = 0; i < monsters; ++i) {
            const int p = i % players;
            engine::Vector3 at = homes[static_cast<std::size_t>(p)] +
                                 engine::Vector3(i < players ? 3.0f : -3.0f, 0.0f, 2.0f);
            while (!world::cast_floor(at.x, at.z).on_floor)
                at.z += 1.0f;
            bm.AddMonster(++sn, 200, 200, 101 + p, at, 1 + i % 15);
            monster_units.emplace_back(bm.FindUser(sn));
        }
        for (int i = 0; i < resources; ++i) {
            engine::Vector3 at = homes[static_cast<std::size_t>((i * 3) % players)] +
                                 engine::Vector3(0.0f, 0.0f, 5.0f);
            while (!world::cast_floor(at.x, at.z).on_floor)
                at.x += 7.0f;
            bm.AddObject(++sn, 50, 50, -1, at, 1 + i % 6);
        }
        if (bm.unit_count() != static_cast<std::size_t>(units)) {
            why = "the registry took " + std::to_string(bm.unit_count()) + " of " +
                  std::to_string(units) + " units";
            return false;
        }
        engine::testing::step_frames(30, kFrame);
        return true;
    }

    static bool joined() {
        const battle::CMainTitle* s = battle::CMainTitle::current.get();
        return s != nullptr && s->IsConnectPlayer;
    }

    // Still the battle it set up: the session connected, every unit alive.
    std::string lost() const {
        const battle::CMainTitle* s = battle::CMainTitle::current.get();
        if (s == nullptr || s->msgserver() || !s->network_manager()->is_connected())
            return "the battle session lost its server";
        const world::BattleManager* bm = world::BattleManager::current.get();
        if (bm == nullptr)
            return "the battle scene ended";
        if (bm->unit_count() != static_cast<std::size_t>(units))
            return "the battle holds " + std::to_string(bm->unit_count()) + " units, not " +
                   std::to_string(units);
        return {};
    }

    // One frame: a twentieth of the players get a new reported spot near home (a report
    // every 0.33 s per player), and a twentieth of the monsters new hit points.
    void step() {
        const int first = static_cast<int>(frame % 20);
        for (std::size_t i = static_cast<std::size_t>(first); i < player_units.size(); i += 20) {
            if (world::NetworkObj* p = player_units[i].get()) {
                const float step = static_cast<float>((frame / 20) % 4);
                p->PosMove(homes[i] + engine::Vector3(step, 0.0f, 4.0f - step));
            }
        }
        for (std::size_t i = static_cast<std::size_t>(first); i < monster_units.size(); i += 20) {
            if (world::NetworkObj* m = monster_units[i].get()) {
                if (world::ObjectState* hp = m->objstate.get())
                    hp->SetHP(100 + static_cast<int>(frame % 100));
            }
        }
        engine::runtime().step(kFrame);
        ++frame;
    }
};

// The battle the last benchmark set up; kept while the next one asks for as many units.
Battle& battle_of(int units, std::string& why) {
    static std::unique_ptr<Battle> b;
    if (!b || b->units != units || !b->lost().empty()) {
        b = std::make_unique<Battle>();
        if (!b->setup(units, why))
            b.reset();
    }
    static Battle none;
    return b ? *b : none;
}

void BM_BattleFrame(benchmark::State& state) {
    const int units = static_cast<int>(state.range(0));
    std::string why;
    Battle& b = battle_of(units, why);
    if (b.units != units) {
        state.SkipWithError(why.c_str());
        return;
    }
    for (auto _ : state)
        b.step();
    const std::string lost = b.lost();
    const world::BattleManager* bm = world::BattleManager::current.get();
    state.counters["units"] = bm != nullptr ? static_cast<double>(bm->unit_count()) : 0.0;
    if (!lost.empty())
        state.SkipWithError(lost.c_str());
}
BENCHMARK(BM_BattleFrame)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    using ironmere_bench::budget_ratio;
    return ironmere_bench::run_with_ratios(
        argc, argv,
        {budget_ratio("world_frame_1000", "BM_BattleFrame/1000", 16.7e6, "<=", 0.009),
         budget_ratio("world_frame_10000", "BM_BattleFrame/10000", 16.7e6, "<=", 0.09)});
}
