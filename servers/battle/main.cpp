// ironmere-battle-server: the stand-in battle server for tests and local play. Loopback only.

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include "engine/cli_checks.hpp"
#include "engine/log.hpp"
#include "engine/settings.hpp"
#include "server.hpp"

int main(int argc, char** argv) {
    battle_server::ServerOptions opt;
    // An alias into opt, so options bound to w reach the server when opt is passed to it.
    auto& w = opt.world;
    // Verdict and version are parsed into plain ints and copied into the world options after
    // parsing, once their ranges have been checked.
    int verdict = -1;
    int version = w.version;

    std::vector<std::string> assignments;

    CLI::App app{
        "Stand-in battle server (listens on 127.0.0.1 only). It reads the settings every program\n"
        "reads (config/ironmere.toml, the environment, --set; listed below) and listens on\n"
        "battle.port unless --port says otherwise."};
    app.footer(engine::settings_help());
    CLI::Option* port =
        app.add_option("--port", opt.port, "TCP port; 0 picks a free one (default: battle.port)");
    app.add_option("--set", assignments, "a setting as key=value (repeatable)");
    app.add_option("--seconds", opt.seconds, "stop after this many seconds (0: never)")
        ->check(engine::finite_number(0.0, 1e9))
        ->capture_default_str();
    app.add_flag("--exit-when-empty", opt.exit_when_empty, "stop when the last client leaves");
    app.add_option("--rate", opt.rate, "writes per second to each client at most")
        ->check(engine::finite_number(1.0, 1000.0))
        ->capture_default_str();
    app.add_option("--seed", w.seed, "seed of every random choice")->capture_default_str();
    app.add_option("--units", w.monsters, "number of monsters")
        ->check(CLI::Range(0, 100000))
        ->capture_default_str();
    // Stays empty unless the option is given, which is how the code after parsing knows to leave
    // the default levels alone. The option takes exactly two values, each checked against 1 to 15
    // on its own.
    std::vector<int> monster_levels;
    app.add_option("--monster-levels", monster_levels,
                   "lowest and highest monster level, e.g. 1 3 for a beginners' ground "
                   "(default: 1 15)")
        ->expected(2)
        ->check(CLI::Range(1, 15));
    app.add_option("--resources", w.resources, "number of world resources")
        ->check(CLI::Range(0, 100000))
        ->capture_default_str();
    app.add_option("--crowd", w.crowd,
                   "spawn everything within this distance of the player spawn area (0: whole map)")
        ->check(engine::finite_number(0.0, 1000.0));
    app.add_option("--verdict", verdict,
                   "version verdict to send (-1: 1 when the client's version matches)")
        ->check(CLI::Range(-1, 255))
        ->capture_default_str();
    app.add_option("--version", version, "the client version that matches")
        ->check(CLI::Range(-32768, 32767))
        ->capture_default_str();
    app.add_option("--room-size", w.room_size, "players per room")->capture_default_str();
    app.add_flag("--room-full", w.room_full, "refuse every room join");
    app.add_flag("--hostile", w.hostile, "mix malformed and out-of-range messages in");
    app.add_option("--hostile-break-after", w.hostile_break_after,
                   "malformed messages before a broken frame ends the connection (0: never)")
        ->capture_default_str();
    app.add_option("--countdown-after", w.countdown_after,
                   "seconds before the end-of-world countdown starts (negative: never)")
        ->check(engine::finite_number(-1e9, 1e9))
        ->capture_default_str();
    app.add_option("--countdown", w.countdown_seconds, "length of the countdown in seconds")
        ->capture_default_str();
    app.add_option("--hello-timeout", w.hello_timeout,
                   "seconds a connection may stay without a version request (0: for good)")
        ->check(engine::finite_number(0.0, 1e6))
        ->capture_default_str();
    app.add_option("--chat-rate", w.chat_per_second, "chat lines a second each client may send")
        ->check(engine::finite_number(0.0, 1e6))
        ->capture_default_str();
    app.add_flag("--verbose", opt.verbose, "a line on stderr per connection");
    // Returns from main on a bad argument and also after --help, so nothing below runs in either
    // case.
    CLI11_PARSE(app, argc, argv);
    if (monster_levels.size() == 2) {
        // The range check sees one value at a time, so the order is tested here. 5 2 is refused; 3
        // 3 is accepted and gives every monster the same level.
        if (monster_levels[0] > monster_levels[1]) {
            fmt::print(stderr, "battle-server: --monster-levels: the lowest level comes first\n");
            return 1;
        }
        w.monster_level_min = monster_levels[0];
        w.monster_level_max = monster_levels[1];
    }
    w.verdict = verdict;
    // The option's range is exactly that of int16_t, so the cast loses nothing from a value given
    // on the command line.
    w.version = static_cast<std::int16_t>(version);

    // Has to follow the parse, which fills the --set assignments, and come before any setting is
    // read.
    const std::vector<std::string> problems = engine::load_program_settings({}, assignments);
    for (const std::string& p : problems)
        fmt::print(stderr, "battle-server: {}\n", engine::terminal_safe(p));
    // Tested after the loop, so all problems are printed before the program gives up, not just the
    // first.
    if (!problems.empty())
        return 1;
    // Asks whether the option was given instead of testing for 0, because 0 is a valid request for
    // a free port. With --port 0 the count is 1 and the 0 stays; without the option the port comes
    // from battle.port.
    if (port->count() == 0)
        opt.port = static_cast<std::uint16_t>(engine::settings().get_int("battle.port"));

    try {
        // Built inside the try, so an exception while starting up is reported the same way as one
        // while running: a line on stderr and exit code 1.
        battle_server::Server server(opt);
        // Prints the server's own port, not opt.port, which may still be 0 when a free port was
        // asked for.
        fmt::print("listening on 127.0.0.1:{}\n", server.port());
        // Stdout is usually block-buffered when piped, so without the flush a test waiting for
        // this line to learn the port could wait for as long as run() lasts.
        std::fflush(stdout);
        server.run();
    } catch (const std::exception& e) {
        fmt::print(stderr, "battle-server: {}\n", e.what());
        return 1;
    }
    return 0;
}
