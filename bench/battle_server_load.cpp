// The stand-in battle server under a crowd: 200 headless clients playing by themselves
// (--autoplay) in one room of 256 for 30 s. The figure is the share of clients that joined
// and saw their own unit in time: the client asks for its own unit 2 s after the join, and
// the answer must be there within 2 s of asking. The server's peak resident memory, divided
// by the clients, is the second figure (its whole footprint, so an upper bound).
//
// Under a short minimum time (scripts/test's smoke run passes --benchmark_min_time=0.02) it
// runs 20 clients for 6 s instead: the same checks, a smaller crowd.

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "ratio.hpp"
#include "support/child_process.hpp"

namespace {

using Clock = std::chrono::steady_clock;

struct Load {
    int clients = 200;
    int seconds = 30;
};

Load g_load;

// The client's own delay before it asks for its unit, and the time the answer may take.
constexpr double kAskDelay = 2.0;
constexpr double kAnswerWithin = 2.0;

// Peak resident memory of a process in MiB (VmHWM), 0 when it cannot be read.
double peak_rss_mib(int pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtod(line.c_str() + 6, nullptr) / 1024.0;  // kB
    }
    return 0;
}

// One client: its process and what its console showed, with when.
struct Client {
    std::unique_ptr<test_support::ChildProcess> process;
    std::optional<double> joined;    // seconds after start
    std::optional<double> own_unit;  // seconds after start
    std::thread reader;
};

void read_console(Client& c, Clock::time_point start, Clock::time_point end) {
    const auto seconds = [&] {
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    while (Clock::now() < end) {
        auto line = c.process->read_line(std::chrono::milliseconds(200));
        if (!line) {
            if (!c.process->wait(std::chrono::milliseconds(0)))
                continue;  // nothing yet
            break;         // it ended
        }
        const std::string_view l(*line);
        if (!c.joined && l.rfind("[net] joined room", 0) == 0)
            c.joined = seconds();
        else if (!c.own_unit && l.rfind("[unit] you appear", 0) == 0)
            c.own_unit = seconds();
    }
}

void BM_BattleServerLoad(benchmark::State& state) {
    const Load load = g_load;
    double fraction = 0;
    double per_client_mib = 0;
    int started = 0;
    for (auto _ : state) {
        test_support::ChildProcess server(BATTLE_SERVER_PROGRAM,
                                          {"--port", "0", "--room-size", "256", "--seconds",
                                           std::to_string(load.seconds + 30), "--seed", "7"});
        auto port_text =
            server.wait_for_prefix("listening on 127.0.0.1:", std::chrono::seconds(20));
        if (!port_text) {
            state.SkipWithError("the battle server did not start");
            return;
        }
        const std::string port = *port_text;
        std::vector<Client> clients(static_cast<std::size_t>(load.clients));
        const Clock::time_point end = Clock::now() + std::chrono::seconds(load.seconds);
        for (std::size_t i = 0; i < clients.size(); ++i) {
            // The shell sends the client's engine log away, then becomes the client, which
            // opens the battle map (scene 2) at once instead of walking the loop to it.
            const std::string command =
                "exec '" IRONMERE_CLIENT_PROGRAM
                "' --scene 2 --autoplay --memory-profile --lang en --seed " +
                std::to_string(1000 + i) + " --set battle.port=" + port + " --seconds " +
                std::to_string(load.seconds) + " 2>/dev/null";
            Client& c = clients[i];
            c.process = std::make_unique<test_support::ChildProcess>(
                "/bin/sh", std::vector<std::string>{"-c", command});
            if (c.process->running())
                ++started;
            const Clock::time_point start = Clock::now();
            c.reader = std::thread([&c, start, end] { read_console(c, start, end); });
        }
        int in_time = 0;
        for (Client& c : clients) {
            c.reader.join();
            if (c.joined && c.own_unit && *c.own_unit - *c.joined <= kAskDelay + kAnswerWithin)
                ++in_time;
        }
        per_client_mib = peak_rss_mib(server.pid()) / load.clients;
        clients.clear();  // each client is stopped with its process object
        server.stop();
        fraction = static_cast<double>(in_time) / load.clients;
        std::printf(
            "%d of %d clients joined and saw their own unit in time; server peak "
            "resident memory %.1f MiB\n",
            in_time, load.clients, per_client_mib * load.clients);
    }
    if (started != load.clients) {
        state.SkipWithError("not every client started");
        return;
    }
    state.counters["clients"] = load.clients;
    state.counters["in_time"] = fraction;
    state.counters["MiB_per_client"] = per_client_mib;
}
BENCHMARK(BM_BattleServerLoad)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    // A short minimum time asks for a smoke run: a smaller crowd for a shorter while.
    for (int i = 1; i < argc; ++i) {
        const std::string_view a(argv[i]);
        constexpr std::string_view flag = "--benchmark_min_time=";
        if (a.rfind(flag, 0) == 0 && std::strtod(argv[i] + flag.size(), nullptr) < 1.0)
            g_load = Load{20, 6};
    }
    // Both figures are counters, compared as they are (a budget of 1).
    using ironmere_bench::budget_ratio;
    return ironmere_bench::run_with_ratios(
        argc, argv,
        {budget_ratio("battle_server_memory_per_client", "BM_BattleServerLoad", 1, "<=", 0.2,
                      "MiB_per_client"),
         budget_ratio("battle_server_load", "BM_BattleServerLoad", 1, ">=", 1, "in_time")});
}
