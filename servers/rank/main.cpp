// ironmere-rank-server: the stand-in rank server for tests and local play. Loopback only.

#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "engine/log.hpp"
#include "engine/settings.hpp"
#include "servers/rank/server.hpp"

namespace {

std::string default_db() {
    const char* tmp = std::getenv("TMPDIR");
    const std::string dir = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
    return dir + "/ironmere-rank-server.sqlite";
}

constexpr const char* kFooter = R"(The week:
  Without --week or --clock-file the week comes from the system clock (weeks since Monday
  1970-01-05, UTC, that week being 1). --week fixes it. --clock-file names a file holding the
  week number, read again for every request, so that a test can move the clock by rewriting
  the file. The weekly reward pays for the rank held in the week before the current one,
  once per SN and week.

Device codes:
  A save gets a random code of 6 to 8 digits, never issued before. The code loads its save
  once; a newer save of the same SN makes the older code unknown.

Bans:
  An SN given with --ban, or stored in the database (INSERT INTO bans (sn) VALUES (...)),
  gets SN_USER_BAN in answer to every request that carries it, and nothing else.

For tests:
  --record FILE writes one line per decoded request ("7 MY_RANK_REQ sn=12").
  --script FILE holds replies given in place of the database's, used up in order per id:
  one a line, the id and then the fields in hex ("2 00000000"); '#' starts a comment.
  --hold ID keeps the replies of that id back until SIGUSR1, which sends every held reply
  (later ones are held again until the next signal). SIGTERM or SIGINT stop the server.
  --hostile answers with malformed and out-of-range replies and sends replies nobody asked
  for; after --hostile-break-after of them a frame with the length 1023 ends the connection.
  --commit-delay-ms waits inside every write transaction, for crash tests.)";

}  // namespace

int main(int argc, char** argv) {
    rank_server::ServerOptions opt;
    rank_server::ServiceConfig cfg;
    std::string db = default_db();
    std::int32_t week = 0;
    std::string clock_file;
    std::vector<std::int32_t> bans;
    std::vector<std::int16_t> holds;
    std::string script;
    int commit_delay_ms = 0;

    std::vector<std::string> assignments;

    CLI::App app{
        "Stand-in rank server (listens on 127.0.0.1 only). It reads the settings every program\n"
        "reads (config/ironmere.toml, the environment, --set; listed below) and listens on\n"
        "rank.port unless --port says otherwise."};
    app.footer(std::string(kFooter) + "\n\n" + engine::settings_help());
    CLI::Option* port =
        app.add_option("--port", opt.port, "TCP port; 0 picks a free one (default: rank.port)");
    app.add_option("--set", assignments, "a setting as key=value (repeatable)");
    app.add_option("--db", db, "SQLite database file (created when missing)")
        ->capture_default_str();
    auto* week_opt = app.add_option("--week", week, "fixed week number")
                         ->check(CLI::Range(0, std::numeric_limits<std::int32_t>::max()));
    app.add_option("--clock-file", clock_file, "file holding the week number, read per request")
        ->excludes(week_opt);
    app.add_option("--ban", bans, "banned SN (repeatable)")
        ->check(CLI::Range(1, std::numeric_limits<std::int32_t>::max()));
    app.add_option("--record", cfg.record_path, "write each decoded request to this file");
    app.add_option("--hold", holds, "hold replies of this id until SIGUSR1 (repeatable)")
        ->check(CLI::Range(0, 11));
    app.add_option("--script", script, "file of scripted replies");
    app.add_flag("--hostile", cfg.hostile, "malformed, out-of-range and unsolicited replies");
    app.add_option("--hostile-break-after", cfg.hostile_break_after,
                   "hostile frames before a broken length ends the connection (0: never)")
        ->check(CLI::Range(0, 1000000))
        ->capture_default_str();
    app.add_option("--hostile-rate", opt.hostile_rate,
                   "unsolicited hostile frames per second and client")
        ->check(CLI::Range(0.0, 1000.0))
        ->capture_default_str();
    app.add_option("--first-request-timeout", opt.silent_close_after,
                   "close a connection that sent nothing for this many seconds")
        ->check(CLI::Range(0.01, 3600.0))
        ->capture_default_str();
    app.add_option("--commit-delay-ms", commit_delay_ms,
                   "wait this long inside every write transaction")
        ->check(CLI::Range(0, 60000));
    app.add_option("--seconds", opt.seconds, "stop after this many seconds (0: never)")
        ->check(CLI::Range(0.0, 1e7))
        ->capture_default_str();
    app.add_flag("--exit-when-empty", opt.exit_when_empty, "stop when the last client leaves");
    app.add_flag("--verbose", opt.verbose, "a line on stderr per connection");
    CLI11_PARSE(app, argc, argv);

    const std::vector<std::string> problems = engine::load_program_settings({}, assignments);
    for (const std::string& p : problems)
        fmt::print(stderr, "rank-server: {}\n", engine::terminal_safe(p));
    if (!problems.empty())
        return 1;
    if (port->count() == 0)
        opt.port = static_cast<std::uint16_t>(engine::settings().get_int("rank.port"));

    cfg.bans = std::set<std::int32_t>(bans.begin(), bans.end());
    cfg.hold = std::set<std::int16_t>(holds.begin(), holds.end());
    opt.handle_signals = true;
    try {
        if (!script.empty())
            cfg.script = rank_server::ReplyScript::load(script);
        auto clock = week_opt->count() > 0 ? rank_server::WeekClock::fixed(week)
                     : !clock_file.empty() ? rank_server::WeekClock::file(clock_file)
                                           : rank_server::WeekClock::system();
        clock.now();  // a clock file that cannot be read stops the server before it listens
        auto store = rank_server::RankStore::open(db);
        store->set_commit_delay(std::chrono::milliseconds(commit_delay_ms));
        rank_server::Service service(*store, clock, std::move(cfg));
        rank_server::Server server(opt, service);
        fmt::print("listening on 127.0.0.1:{}\n", server.port());
        std::fflush(stdout);
        server.run();
    } catch (const std::exception& e) {
        fmt::print(stderr, "rank-server: {}\n", e.what());
        return 1;
    }
    return 0;
}
