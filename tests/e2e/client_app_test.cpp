// The headless client's own rules: its command line, the start scene, the summary line and
// how server texts are made safe for a terminal.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/client.hpp"
#include "app/options.hpp"
#include "engine/log.hpp"
#include "engine/scene.hpp"
#include "engine/testing.hpp"
#include "lobby/load_main.hpp"
#include "lobby/server_select.hpp"
#include "record/security_player_prefs.hpp"
#include "support/child_process.hpp"

namespace {

// Exercises the headless client at four levels: option parsing alone, the built program as a child
// process, a client object started and stepped inside this process, and the functions that produce
// text for the terminal. The parsing tests go through parse(), which puts a program name before
// the arguments as main would receive them, so they start no client. Tests that do start one reset
// the engine first, because the journal, the active scene and the stored preferences are reached
// through global functions and outlive a single client.
app::CommandLine parse(std::vector<std::string> args) {
    std::vector<const char*> argv{"ironmere"};
    // Must iterate by reference: argv keeps pointers into these strings, and a per-iteration copy
    // would leave them dangling.
    for (const auto& a : args)
        argv.push_back(a.c_str());
    // No null pointer follows the last argument, so the count is the only end marker the parser
    // gets.
    return app::parse_command_line(static_cast<int>(argv.size()), argv.data());
}

TEST(ClientCommandLine, AcceptsEveryOption) {
    const auto cl = parse({"--scene",
                           "5",
                           "--seconds",
                           "2.5",
                           "--set",
                           "battle.port=4000",
                           "--set",
                           "rank.host=127.0.0.1",
                           "--profile",
                           "/tmp/p",
                           "--lang",
                           "ja",
                           "--quiet",
                           "--seed",
                           "9",
                           "--autoplay",
                           "--battle-seconds",
                           "12.5",
                           "--rounds",
                           "2"});
    // Stops the test here on a refusal, since the lines below dereference the options; the
    // parser's message then explains the failure.
    ASSERT_TRUE(cl.options) << cl.output;
    EXPECT_EQ(cl.options->scene, 5);
    EXPECT_DOUBLE_EQ(cl.options->seconds, 2.5);
    // A repeated --set accumulates in command-line order instead of the last one winning.
    EXPECT_EQ(cl.options->assignments,
              (std::vector<std::string>{"battle.port=4000", "rank.host=127.0.0.1"}));
    EXPECT_EQ(cl.options->profile, "/tmp/p");
    EXPECT_EQ(cl.options->language, engine::SystemLanguage::japanese);
    EXPECT_TRUE(cl.options->quiet);
    EXPECT_EQ(cl.options->seed, 9u);
    EXPECT_TRUE(cl.options->autoplay);
    EXPECT_DOUBLE_EQ(cl.options->battle_seconds, 12.5);
    EXPECT_EQ(cl.options->rounds, 2);

    // With no arguments, scene and language stay unset, which keeps "not asked for" distinct from
    // a real value such as scene 0.
    const auto plain = parse({});
    ASSERT_TRUE(plain.options);
    EXPECT_FALSE(plain.options->scene);
    EXPECT_FALSE(plain.options->language);
    EXPECT_TRUE(plain.options->profile.empty());
}

TEST(ClientCommandLine, RefusesWhatItCannotUse) {
    // Each row is one whole command line. "novalue" lacks the equals sign, while "=5" has one but
    // an empty key.
    const std::vector<std::vector<std::string>> bad = {
        {"--lang", "fr"},    {"--set", "novalue"}, {"--set", "=5"},
        {"--seconds", "-1"}, {"--scene", "x"},     {"--config", "/no/such/file.toml"},
        {"--frobnicate"},    {"--rounds", "-1"},   {"--battle-seconds", "-3"},
    };
    for (const auto& args : bad) {
        // Names the failing row; a lone option such as --frobnicate has no second element to read.
        SCOPED_TRACE(args.front() + " " + (args.size() > 1 ? args[1] : ""));
        const auto cl = parse(args);
        EXPECT_FALSE(cl.options);
        EXPECT_NE(cl.exit_code, 0);
        EXPECT_FALSE(cl.output.empty());
    }
    // Help also yields no options, so only the exit code of 0 tells it apart from a refusal.
    const auto help = parse({"--help"});
    EXPECT_FALSE(help.options);
    EXPECT_EQ(help.exit_code, 0);
    for (const char* option :
         {"--scene", "--seconds", "--config", "--set", "--profile", "--lang", "--quiet"}) {
        EXPECT_NE(help.output.find(option), std::string::npos) << option;
    }
}

TEST(ClientProgram, HelpListsTheOptionsAndABadOptionFails) {
    test_support::ChildProcess help(test_support::binary_path("src/app/ironmere"), {"--help"});
    std::string out;
    // The ten seconds bound each read, not the whole output; the loop ends at the first read that
    // gives no line.
    while (auto line = help.read_line(std::chrono::seconds(10)))
        out += *line + "\n";
    EXPECT_EQ(help.wait(std::chrono::seconds(10)), 0);
    EXPECT_NE(out.find("--profile"), std::string::npos);
    EXPECT_NE(out.find("[hud]"), std::string::npos);

    test_support::ChildProcess bad(test_support::binary_path("src/app/ironmere"), {"--lang", "xx"});
    const auto status = bad.wait(std::chrono::seconds(10));
    // Checked before the dereference below, because a wait that runs out has no exit status to
    // give.
    ASSERT_TRUE(status);
    EXPECT_NE(*status, 0);
}

TEST(ClientStart, OpensTheStartSceneWithoutASceneAskedFor) {
    engine::testing::reset_engine();
    app::ClientOptions o;
    o.memory_profile = true;
    o.quiet = true;
    app::Client c(o);
    std::string error;
    ASSERT_TRUE(c.start(&error)) << error;
    EXPECT_EQ(engine::active_scene().build_index(), 0);
    EXPECT_TRUE(engine::journal().contains(engine::JournalKind::console, "[scene] 0 Start"));
}

TEST(ClientStart, OpensTheSceneAskedForAndReportsIt) {
    engine::testing::reset_engine();
    app::ClientOptions o;
    o.memory_profile = true;
    o.quiet = true;
    o.scene = 1;
    app::Client c(o);
    std::string error;
    ASSERT_TRUE(c.start(&error)) << error;
    EXPECT_EQ(engine::active_scene().build_index(), 1);
    EXPECT_TRUE(engine::journal().contains(engine::JournalKind::console, "[scene] 1 Lobby"));
    // Each step counts as one frame, so two steps give the 2 expected below.
    c.step(1.0f / 60);
    c.step(1.0f / 60);
    EXPECT_EQ(c.summary().frames, 2);
    c.shutdown();
    EXPECT_TRUE(engine::journal().count(engine::JournalKind::quit) > 0);
    c.step(1.0f / 60);  // after the shutdown nothing runs
    EXPECT_EQ(c.summary().frames, 2);

    engine::testing::reset_engine();
    // No scene has index 77, so start() must return false and name the number in its error.
    o.scene = 77;
    app::Client nowhere(o);
    EXPECT_FALSE(nowhere.start(&error));
    EXPECT_NE(error.find("77"), std::string::npos);
}

TEST(ClientStart, AProfileFolderKeepsTheStoreBetweenRuns) {
    // The process id keeps test processes running at the same time out of each other's folder.
    const auto dir =
        std::filesystem::temp_directory_path() / ("ironmere-profile-" + std::to_string(::getpid()));
    // A leftover folder could already hold the value this test is about to store.
    std::filesystem::remove_all(dir);
    app::ClientOptions o;
    o.profile = dir;
    o.quiet = true;
    o.scene = 1;
    {
        engine::testing::reset_engine();
        app::Client c(o);
        std::string error;
        ASSERT_TRUE(c.start(&error)) << error;
        record::SecurityPlayerPrefs::SetInt("svid", 5);
        c.shutdown();
    }
    {
        // Resetting between the two clients means the value read below has to come from the
        // folder, not from memory.
        engine::testing::reset_engine();
        app::Client c(o);
        std::string error;
        ASSERT_TRUE(c.start(&error)) << error;
        // The fallback of 0 differs from the stored 5, so a lost value cannot pass unnoticed.
        EXPECT_EQ(record::SecurityPlayerPrefs::GetInt("svid", 0), 5);
        EXPECT_EQ(lobby::battle_scene_for(lobby::Selectserver::Chosen()), 6);
    }
    std::filesystem::remove_all(dir);
}

TEST(ClientText, ServerTextsAreMadeSafeForATerminal) {
    // One question mark replaces each control character, not each byte: the two bytes c2 9b become
    // a single "?". Printable characters after an escape stay, and multi-byte letters pass
    // unchanged. The c2 9b literal is split because the hex escape would otherwise swallow the
    // digits "31".
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"hello", "hello"},
        {"a\x1b[2Jb", "a?[2Jb"},
        {"line\nbreak\r", "line?break?"},
        {"\x7f", "?"},
        {"\xc2\x9b"
         "31m",
         "?31m"},  // C1 control
        {"caf\xc3\xa9", "caf\xc3\xa9"},
        {"\xea\xb0\x80", "\xea\xb0\x80"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(app::printable(in), out);
    // Cut to the limit on a character boundary.
    EXPECT_EQ(app::printable("ab\xc3\xa9", 3), "ab");
    // The default limit is 160. Limits count bytes: above, "ab" takes two and the accented letter
    // two more, so a limit of 3 drops that letter whole.
    EXPECT_EQ(app::printable(std::string(500, 'x')).size(), 160u);
}

TEST(ClientText, SummaryLineNamesEveryCounter) {
    app::Summary s;
    s.frames = 1800;
    s.battle.messages = 420;
    s.battle.units_seen = 12;
    // Index 0 counts monsters and index 1 players; 9 + 3 matches the 12 units seen.
    s.battle.units_by_kind[0] = 9;
    s.battle.units_by_kind[1] = 3;
    EXPECT_EQ(app::summary_line(s),
              "summary: 1800 frames, 420 messages handled, 12 units seen (9 monsters, 3 players, 0 "
              "resources, 0 "
              "objects), 0 deaths, 0 chat lines; silver 0 before, 0 after");
    s.silver_before = 15;
    s.silver_after = 128;
    // A non-empty reason appends the final clause; while it was empty, the line above ended after
    // the silver.
    s.unsaved = "disk full";
    EXPECT_EQ(app::summary_line(s),
              "summary: 1800 frames, 420 messages handled, 12 units seen (9 monsters, 3 players, 0 "
              "resources, 0 objects), 0 deaths, 0 chat lines; silver 15 before, 128 after; "
              "progress was not saved: disk full");
}

}  // namespace
