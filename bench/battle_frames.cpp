// The headless client's main-thread time per frame in a crowded battle: the stand-in battle
// server fills the client's world with 500 monsters, then every measured frame hands the
// client one movement message (MOVING_USER_ARRAY with as many rows as one frame holds, 84)
// through the same hand-off the socket threads use, and the client dispatches it within
// that frame. The server is held still while frames are measured, so nothing else arrives.
// The figure is the frame's share of a 60 Hz frame; the client's peak resident memory is
// printed as well.

#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/client.hpp"
#include "battle/main_title.hpp"
#include "engine/log.hpp"
#include "engine/testing.hpp"
#include "net/client_service.hpp"
#include "net/event_manager.hpp"
#include "net/packet.hpp"
#include "ratio.hpp"
#include "scenes/scenes.hpp"
#include "support/child_process.hpp"
#include "world/battle_manager.hpp"
#include "world/network_obj.hpp"

namespace {

constexpr int kUnits = 500;
// Rows of MOVING_USER_ARRAY that fit one 1024-byte frame: (1022 - 2 id - 4 count) / 12.
constexpr int kRows = 84;
constexpr float kFrame = 1.0f / 60.0f;

void put32(std::vector<std::uint8_t>& f, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        f.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

struct Crowd {
    std::unique_ptr<test_support::ChildProcess> server;
    std::unique_ptr<app::Client> client;
    std::vector<std::int32_t> sns;
    std::vector<std::pair<float, float>> spots;

    bool start() {
        server = std::make_unique<test_support::ChildProcess>(
            IRONMERE_BATTLE_SERVER_PATH,
            std::vector<std::string>{"--port", "0", "--seconds", "3600", "--rate", "1000",
                                     "--units", std::to_string(kUnits), "--resources", "0",
                                     "--crowd", "12", "--seed", "23"});
        const auto port =
            server->wait_for_prefix("listening on 127.0.0.1:", std::chrono::seconds(20));
        if (!port)
            return false;
        engine::testing::reset_engine();
        app::ClientOptions o;
        o.memory_profile = true;
        o.quiet = true;
        o.assignments = {"battle.port=" + *port};
        o.scene = scenes::kBattleScene;
        client = std::make_unique<app::Client>(o);
        std::string error;
        if (!client->start(&error))
            return false;
        engine::journal().set_capacity(1024);
        // Fill the world: the client learns every unit in view from the server (all of them
        // within 35 units of the local player, so every one is asked about).
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        for (;;) {
            world::BattleManager* r = world::BattleManager::current.get();
            if (r != nullptr && r->unit_count() >= static_cast<std::size_t>(kUnits) + 1)
                break;  // and the own unit
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            client->step(kFrame);
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        // Hold the server still, let the last of its messages arrive, then drain them.
        ::kill(server->pid(), SIGSTOP);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        auto* service = live_service();
        if (service == nullptr)
            return false;
        while (service->event_manager()->has_message())
            client->step(kFrame);
        const world::BattleManager* r = world::BattleManager::current.get();
        for (const auto& ref : r->GetPlayerList()) {
            const world::NetworkObj* u = ref.get();
            if (u == nullptr || u->GetSN() == r->m_MySN)
                continue;
            sns.push_back(u->GetSN());
            spots.emplace_back(u->transform().position().x, u->transform().position().z);
        }
        return sns.size() >= static_cast<std::size_t>(kRows);
    }
    ~Crowd() {
        if (client)
            client->shutdown();
        if (server)
            ::kill(server->pid(), SIGCONT);
    }

    static KestrelClient::CKestrelClientService* live_service() {
        battle::CMainTitle* s = battle::CMainTitle::current.get();
        Kestrel::CNetworkManager* m = s != nullptr ? s->network_manager() : nullptr;
        return m != nullptr ? m->gameserver.get() : nullptr;
    }

    // A movement message for the next kRows units, each a little away from its spot.
    std::vector<std::uint8_t> moves(std::size_t first, std::mt19937& rng) const {
        std::uniform_real_distribution<float> jitter(-2.0f, 2.0f);
        std::vector<std::uint8_t> f = {0, 0, 0x43, 0x10};  // length, then id 4115
        put32(f, kRows);
        for (int i = 0; i < kRows; ++i) {
            const std::size_t k = (first + static_cast<std::size_t>(i)) % sns.size();
            put32(f, static_cast<std::uint32_t>(sns[k]));
            put32(f, std::bit_cast<std::uint32_t>(spots[k].first + jitter(rng)));
            put32(f, std::bit_cast<std::uint32_t>(spots[k].second + jitter(rng)));
        }
        const auto body = static_cast<std::uint16_t>(f.size() - 2);
        f[0] = static_cast<std::uint8_t>(body & 0xFF);
        f[1] = static_cast<std::uint8_t>(body >> 8);
        return f;
    }
};

double peak_rss_mib() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

void BM_battle_frame(benchmark::State& state) {
    Crowd crowd;
    if (!crowd.start()) {
        state.SkipWithError("the battle did not fill with units");
        return;
    }
    KestrelClient::CKestrelClientService* service = Crowd::live_service();
    const std::uint64_t handled_before = crowd.client->summary().battle.messages;
    std::mt19937 rng(5);
    std::size_t first = 0;
    std::vector<std::vector<std::uint8_t>> frames;
    for (int i = 0; i < 64; ++i) {
        frames.push_back(crowd.moves(first, rng));
        first += kRows;
    }
    std::size_t next = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // What a receive completion does on a socket thread.
        service->event_manager()->enqueue_network_message(
            Kestrel::make_received_packet(frames[next++ % frames.size()], {}));
        state.ResumeTiming();
        crowd.client->step(kFrame);
    }
    const std::uint64_t handled = crowd.client->summary().battle.messages - handled_before;
    if (handled != static_cast<std::uint64_t>(state.iterations())) {
        state.SkipWithError("a frame did not dispatch its movement message");
    }
    state.counters["units"] =
        static_cast<double>(world::BattleManager::current.get()->unit_count());
    state.counters["rows"] = kRows;
    state.counters["peak_rss_MiB"] = peak_rss_mib();
    std::printf("client peak resident memory: %.1f MiB with %zu units\n", peak_rss_mib(),
                world::BattleManager::current.get()->unit_count());
}
// One run of a fixed number of frames: filling the world takes seconds, once.
BENCHMARK(BM_battle_frame)->Unit(benchmark::kMicrosecond)->Iterations(3000);

}  // namespace

int main(int argc, char** argv) {
    return ironmere_bench::run_with_ratio(
        argc, argv,
        ironmere_bench::budget_ratio("battle_frames", "BM_battle_frame", 16.7e6, "<=", 0.06));
}
