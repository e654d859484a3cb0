/*
 * Turns the program's arguments into a CommandLine that either carries ClientOptions, so the
 * program runs, or carries text and an exit status, so it stops. CLI11 writes most options
 * straight into a ClientOptions; a few go through plain locals first, because their fields are
 * optionals or paths that are filled in only after the parse. The --set entries get a check of
 * their form here, while their keys and values are left to the settings code. Nothing is printed
 * here: the caller picks stdout or stderr by the exit status.
 */
#include "app/options.hpp"

#include <sstream>

#include <CLI/CLI.hpp>

#include "engine/cli_checks.hpp"
#include "engine/settings.hpp"

namespace app {

// The match is exact and case-sensitive, so "ko" gives korean while "KO" or "ko-KR" gives nullopt.
std::optional<engine::SystemLanguage> parse_language(std::string_view code) {
    if (code == "ko")
        return engine::SystemLanguage::korean;
    if (code == "ja")
        return engine::SystemLanguage::japanese;
    if (code == "en")
        return engine::SystemLanguage::english;
    return std::nullopt;
}

// An empty `options` in the result is the sign to stop, for --help as well as for a mistake; only
// the exit status tells the two apart.
CommandLine parse_command_line(int argc, const char* const* argv) {
    ClientOptions opt;
    std::string lang;
    // -1 marks "not given". The option's range starts at 0, so no accepted argument can collide
    // with it, and --scene 0 still counts as a choice.
    int scene = -1;
    std::vector<std::string> configs;
    std::string profile;

    CLI::App cli{
        "ironmere: the headless game client.\n"
        "Starts the game, opens the start scene (or --scene N) and runs frames at 60 Hz until it\n"
        "is stopped, quits or --seconds have passed. What a player would see goes to stdout as\n"
        "lines:\n"
        "  [scene] N name   a scene change\n"
        "  [lobby] ...      the lobby: silver, gold, level, experience, rank, chosen server\n"
        "  [popup] ...      the lobby's messages and windows, the battle's quit window\n"
        "  [loading] ...    the loading screen's tip, then the load's progress\n"
        "  [result] ...     the result screen: rank, kills, points and the silver paid out\n"
        "  [hud] / [hud2]   the battle HUD's two message lines (kill notices on the second)\n"
        "  [screen] ...     the battle's loading, room-full and die screens\n"
        "  [net] [unit] [fight] [chat] [world]   the connection, units appearing and dying,\n"
        "                   attacks on you, chat lines and a short status every few seconds\n"
        "  [demo] ...       the effect demonstration scene (--scene 7): the effect shown, shots\n"
        "                   and what they hit, hit effects removed, the frame-time text\n"
        "  summary: ...     frames run, messages handled, units seen and the silver before\n"
        "                   and after, at the end\n"
        "The engine log goes to stderr.\n"
        "Settings come from config/ironmere.toml, then each --config file, then the environment\n"
        "(IRONMERE_<KEY>, e.g. IRONMERE_BATTLE_PORT), then --set (e.g. --set battle.port=5000,\n"
        "--set battle.hosts=10.0.0.1,10.0.0.2,...); they are listed below. A key that no setting\n"
        "has, or a value that does not parse or is out of range, stops the client. Secrets are\n"
        "read from the file named by secrets.file (IRONMERE_SECRETS_FILE), else the development\n"
        "file.\n"
        "Exit status: 0 after a run whose progress was saved; 1 when a settings file, a setting,\n"
        "the secrets or the profile cannot be used, or the profile's last save failed; 2 when\n"
        "the command line is wrong.",
        "ironmere"};
    // The help text says the settings are "listed below"; this footer is that list.
    cli.footer(engine::settings_help());
    cli.add_option("--scene", scene,
                   "open this build index directly (0 start, 1 lobby, 2/5/6 battle maps, 3/4 "
                   "tutorial, 7 effect demo)")
        ->check(CLI::Range(0, 1000));
    cli.add_option("--seconds", opt.seconds, "stop after this many seconds of real time (0: never)")
        ->check(engine::finite_number(0.0, 1e7));
    // The path is checked during the parse, so a mistyped file name ends with the usage status 2
    // and never reaches the client's start.
    cli.add_option("--config", configs,
                   "an extra settings file (TOML), read after config/ironmere.toml")
        ->check(CLI::ExistingFile);
    // CLI11 takes any string here; the key=value form is checked after the parse.
    cli.add_option("--set", opt.assignments, "a setting as key=value (repeatable)");
    cli.add_option("--profile", profile,
                   "folder of the preference store's file (default: the user's data directory)");
    cli.add_flag("--memory-profile", opt.memory_profile,
                 "keep the preference store in memory only");
    // Keep this list in step with parse_language. A code accepted here but unknown there would
    // come back as nullopt, and the client would take the language from the environment as if
    // --lang had not been given.
    cli.add_option("--lang", lang, "device language: ko, ja or en (default: from the locale)")
        ->check(CLI::IsMember({"ko", "ja", "en"}));
    cli.add_flag("--quiet", opt.quiet, "print only errors");
    cli.add_flag("--autoplay", opt.autoplay,
                 "play by itself: through the start and tutorial scenes, a server and a starting "
                 "set in the lobby, walk, gather, attack, chat and use the backpack in the "
                 "battle, quit it, back to the lobby; in the effect demo, browse and fire");
    cli.add_option("--battle-seconds", opt.battle_seconds,
                   "with --autoplay, seconds of game time in a battle before it quits")
        ->check(engine::finite_number(0.0, 1e7))
        ->capture_default_str();
    cli.add_option("--rounds", opt.rounds,
                   "with --autoplay, quit from the lobby after this many battles (0: play on)")
        ->check(CLI::Range(0, 1000000))
        ->capture_default_str();
    cli.add_option("--seed", opt.seed, "seed of the game's random choices")->capture_default_str();
    cli.add_option("--rate", opt.rate, "frames per second")
        ->check(engine::finite_number(1.0, 1000.0))
        ->capture_default_str();

    // Starts without options, so every early return below tells the caller to stop.
    CommandLine result;
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 writes help to the first stream and errors to the second. Both are caught in
        // strings, so the caller does the printing.
        std::ostringstream out;
        std::ostringstream err;
        // --help is a parse "error" of status 0; every real one is a wrong command line.
        result.exit_code = cli.exit(e, out, err) == 0 ? 0 : kUsageError;
        result.output = out.str() + err.str();
        return result;
    }
    for (const std::string& c : configs)
        opt.config_files.emplace_back(c);
    // Accepts "battle.port=5000" and also "key=", whose value is empty; rejects "battle.port" and
    // "=5000". The search for '=' comes first, so front() is never called on an empty string: that
    // one has no '=' and is already rejected.
    for (const std::string& a : opt.assignments) {
        if (a.find('=') == std::string::npos || a.front() == '=') {
            result.exit_code = kUsageError;
            result.output = "--set needs key=value, got: " + a + "\n";
            return result;
        }
    }
    // From here on, only what was given is copied; an option left out keeps the default of its
    // ClientOptions field.
    if (scene >= 0)
        opt.scene = scene;
    if (!profile.empty())
        opt.profile = profile;
    if (!lang.empty())
        opt.language = parse_language(lang);
    // Set last, once every check has passed, so options that failed a check never reach the
    // caller.
    result.options = std::move(opt);
    return result;
}

}  // namespace app
