// The preference store in both backends, and settings precedence.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>

#include <sqlite3.h>
#include "engine/core.hpp"
#include "engine/testing.hpp"

#include "temp_folder.hpp"

namespace {

namespace fs = std::filesystem;

using core_test::TempFolder;

// Writes the same things through any backend and checks what a reader sees.
void exercise(engine::PreferenceStore& s) {
    // Everything up to the save at the end is one batch; the memory test counts on there being
    // just one save.
    s.set_int("LV", 12);
    s.set_string("ID", "Player One");
    // The explicit length of 4 keeps the bytes after the embedded zero, where a plain C string
    // would stop at "a". The last byte is not valid UTF-8, so the backend has to store raw bytes.
    s.set_string("Blob", std::string("a\0b\xff", 4));
    s.set_int("Min", INT32_MIN);
    // Set and deleted before the first save, so this key must never show up in what is stored.
    s.set_int("Gone", 5);
    s.delete_key("Gone");
    EXPECT_EQ(s.get_int("LV"), 12) << "visible before a save";
    // A value of the other kind is neither converted nor treated as an error; the caller's default
    // comes back.
    EXPECT_EQ(s.get_int("ID", -1), -1) << "another kind reads as the default";
    EXPECT_EQ(s.get_string("LV", "d"), "d");
    EXPECT_FALSE(s.has_key("Gone"));
    s.save();
}

// Only reads, so it serves both the store that was just written and one reopened from disk.
void expect_exercised(const engine::PreferenceStore& s) {
    EXPECT_EQ(s.get_int("LV"), 12);
    EXPECT_EQ(s.get_string("ID"), "Player One");
    EXPECT_EQ(s.get_string("Blob"), std::string("a\0b\xff", 4));
    EXPECT_EQ(s.get_int("Min"), INT32_MIN);
    EXPECT_FALSE(s.has_key("Gone"));
    // LV, ID, Blob and Min; a fifth value would mean that a deleted or unsaved key survived.
    EXPECT_EQ(s.values().size(), 4u);
}

TEST(PreferenceStore, MemoryBackendKeepsValuesAndJournalsSaves) {
    engine::testing::reset_engine();
    engine::MemoryPreferenceStore s;
    exercise(s);
    expect_exercised(s);
    EXPECT_EQ(s.save_count(), 1u);
    // The journal entry carries the number of values saved.
    EXPECT_TRUE(engine::journal().contains(engine::JournalKind::store_saved, "4"));
}

TEST(PreferenceStore, SqliteBackendRoundTripsAndReopens) {
    engine::testing::reset_engine();
    TempFolder dir;
    // The nested folder does not exist yet, so opening has to create it.
    const fs::path file = dir.path() / "nested" / "prefs.sqlite3";
    {
        auto s = engine::SqlitePreferenceStore::open(file);
        ASSERT_NE(s, nullptr);
        exercise(*s);
        expect_exercised(*s);
        // Destroying the store must not save on its own, which the next block checks.
        s->set_int("Unsaved", 1);  // written but never saved
    }
    {
        // A new store on the same path sees only what reached the file.
        auto s = engine::SqlitePreferenceStore::open(file);
        ASSERT_NE(s, nullptr);
        expect_exercised(*s);
        EXPECT_FALSE(s->has_key("Unsaved"));
        // Deleting works on the values in memory like any other change and needs the save to reach
        // the file, as the third open shows.
        s->delete_all();
        s->save();
    }
    auto s = engine::SqlitePreferenceStore::open(file);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->values().empty());
}

TEST(PreferenceStore, UnusableFilesAreRefusedAndOddRowsSkipped) {
    engine::testing::reset_engine();
    TempFolder dir;
    const fs::path junk = dir.path() / "junk.sqlite3";
    // Large enough to hold a header, so the content and not the length makes it unusable.
    std::ofstream(junk) << std::string(4096, 'x');
    std::string error;
    EXPECT_EQ(engine::SqlitePreferenceStore::open(junk, &error), nullptr);
    EXPECT_FALSE(error.empty());

    // Rows written by something else: out-of-range ints, wrong kinds, NULLs.
    const fs::path odd = dir.path() / "odd.sqlite3";
    {
        // The store creates the file first, so the table has its real layout when rows are added
        // by hand.
        auto s = engine::SqlitePreferenceStore::open(odd);
        ASSERT_NE(s, nullptr);
        s->set_int("ok", 1);
        s->save();
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(odd.c_str(), &db), SQLITE_OK);
    // 4294967296 is 2^32 and would become 0 if cut to 32 bits, so the row has to be skipped, not
    // wrapped. The others carry text in an integer row, NULL in a text row, and a kind the store
    // does not know.
    ASSERT_EQ(sqlite3_exec(db,
                           "INSERT INTO prefs VALUES ('big', 0, 4294967296, NULL);"
                           "INSERT INTO prefs VALUES ('text_as_int', 0, 'x', NULL);"
                           "INSERT INTO prefs VALUES ('null_text', 1, NULL, NULL);"
                           "INSERT INTO prefs VALUES ('unknown_kind', 9, 1, 'a');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    auto s = engine::SqlitePreferenceStore::open(odd);
    ASSERT_NE(s, nullptr);
    // Only "ok" is left: a bad row costs itself, not the whole store.
    EXPECT_EQ(s->values().size(), 1u);
    EXPECT_EQ(s->get_int("big", -7), -7);
}

TEST(PreferenceStore, DefaultPathFollowsTheSettingThenTheDataFolder) {
    engine::settings().set_override("store.path", "/tmp/somewhere/p.sqlite3");
    EXPECT_EQ(engine::default_prefs_path(), fs::path("/tmp/somewhere/p.sqlite3"));
    // Drops the override, so the path now has to come from the environment.
    engine::settings().clear();
    ::setenv("XDG_DATA_HOME", "/data/home", 1);
    EXPECT_EQ(engine::default_prefs_path(), fs::path("/data/home/ironmere/prefs.sqlite3"));
    ::unsetenv("XDG_DATA_HOME");
    ::setenv("HOME", "/home/p", 1);
    // With XDG_DATA_HOME unset, the data folder is derived from HOME.
    EXPECT_EQ(engine::default_prefs_path(),
              fs::path("/home/p/.local/share/ironmere/prefs.sqlite3"));

    TempFolder dir;
    // Points the global store into the temporary folder before use_file_prefs opens it, so a real
    // user's file is not touched.
    engine::settings().set_override("store.path", (dir.path() / "p.sqlite3").string());
    ASSERT_TRUE(engine::use_file_prefs());
    engine::prefs().set_int("x", 3);
    engine::runtime().quit();  // saves the store
    // A second store reads the file itself, so the 3 must have come from disk and not from the
    // global store's memory.
    auto reopened = engine::SqlitePreferenceStore::open(dir.path() / "p.sqlite3");
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->get_int("x"), 3);
    // The store in use and the settings are global, so the test undoes both changes before it
    // ends.
    engine::set_prefs(nullptr);
    engine::settings().clear();
}

// A save interrupted by SIGKILL at a random moment leaves a store that opens and holds
// one whole generation of values: the last one saved, or the one being saved.
TEST(PreferenceStore, KilledWhileSavingLeavesTheOldOrTheNewState) {
    engine::set_log_echo(false);
    TempFolder dir;
    const fs::path file = dir.path() / "crash.sqlite3";
    // Many keys make each save long enough for a kill to land inside it, and give a half-written
    // generation many places to show.
    constexpr int keys = 300;
    // The seed fixes the delays, but where in a save the kill falls still varies with the machine.
    std::mt19937 rng(7);
    int saw_progress = 0;
    for (int round = 0; round < 50; ++round) {
        fs::remove(file);
        // A rollback journal left by the last killed child would be applied to the new database by
        // SQLite, so it goes together with the file.
        fs::remove(fs::path(file.string() + "-journal"));
        {
            auto s = engine::SqlitePreferenceStore::open(file);
            ASSERT_NE(s, nullptr);
            for (int k = 0; k < keys; ++k)
                s->set_int("k" + std::to_string(k), 0);
            s->set_string("gen", "0");
            s->save();
        }
        // The scope above closed the store first, because an SQLite connection must not be carried
        // across a fork.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child never returns to the test runner: it loops until killed, or leaves through
        // _exit, which skips the parent's exit handlers and buffered output.
        if (child == 0) {
            auto s = engine::SqlitePreferenceStore::open(file);
            if (!s)
                ::_exit(3);
            for (int g = 1;; ++g) {
                for (int k = 0; k < keys; ++k)
                    s->set_int("k" + std::to_string(k), g);
                // The same number goes into all 300 keys and into gen, so any mixture of two
                // generations can be recognized.
                s->set_string("gen", std::to_string(g));
                s->save();
            }
        }
        ::usleep(static_cast<useconds_t>(std::uniform_int_distribution<int>(200, 6000)(rng)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        // Catches a child that could not open the store: it exits with 3 and is not ended by the
        // signal.
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saver ended by itself in round " << round;

        // Opening also makes SQLite roll back a save that was cut off, using the journal the child
        // left.
        auto s = engine::SqlitePreferenceStore::open(file);
        ASSERT_NE(s, nullptr) << "round " << round;
        // k0 serves as the reference for the other keys. The default of -1 cannot be a generation,
        // so a missing key fails the next line.
        const int gen = s->get_int("k0", -1);
        ASSERT_GE(gen, 0);
        // Counts rounds in which at least one of the child's saves was completed.
        saw_progress += gen > 0 ? 1 : 0;
        EXPECT_EQ(s->get_string("gen"), std::to_string(gen)) << "round " << round;
        // 300 keys plus gen.
        EXPECT_EQ(s->values().size(), static_cast<std::size_t>(keys + 1));
        for (int k = 0; k < keys; ++k) {
            ASSERT_EQ(s->get_int("k" + std::to_string(k), -1), gen)
                << "round " << round << " key " << k;
        }
    }
    // If each child were killed before its first save, all checks above would pass on generation 0
    // without testing anything.
    EXPECT_GT(saw_progress, 0) << "no round got past its first save";
}

// ---------------------------------------------------------------------------------------

TEST(Settings, FileThenEnvironmentThenOverride) {
    engine::Settings s;
    ASSERT_TRUE(s.load_text(R"(
        [core_test]
        port = 100
        host = "file-host"
        only_file = "f"
        ratio = 0.5
        links = ["a", "b", 3]
    )"));
    ::setenv("IRONMERE_CORE_TEST_PORT", "200", 1);
    ::setenv("IRONMERE_CORE_TEST_HOST", "env-host", 1);
    // The port now exists in three sources as 100, 200 and 300, and the host in two.
    s.set_override("core_test.port", "300");

    EXPECT_EQ(s.get_int("core_test.port"), 300) << "override beats environment";
    EXPECT_EQ(s.get_string("core_test.host"), "env-host") << "environment beats file";
    EXPECT_EQ(s.get_string("core_test.only_file"), "f");
    EXPECT_DOUBLE_EQ(s.get_float("core_test.ratio"), 0.5);
    // The whole number 3 in the file's list is read as text.
    EXPECT_EQ(s.get_list("core_test.links"), (std::vector<std::string>{"a", "b", "3"}));
    EXPECT_TRUE(s.get_list("core_test.none").empty());
    // Sources are kept apart: switching the environment off uncovers the file's value again
    // without a reload.
    s.set_use_environment(false);
    EXPECT_EQ(s.get_string("core_test.host"), "file-host");

    // A later file wins; a broken one adds nothing.
    ASSERT_TRUE(s.load_text("core_test.only_file = \"g\""));
    // The dotted key and the entry under [core_test] are the same setting, so the later load
    // replaces "f".
    EXPECT_EQ(s.get_string("core_test.only_file"), "g");
    std::string error;
    EXPECT_FALSE(s.load_text("core_test.broken = [", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(s.has("core_test.broken"));

    // Only the first '=' separates, and the value is taken as it stands: the key is "a.b", the
    // value " x=y" with its leading space.
    EXPECT_TRUE(s.parse_assignment("a.b= x=y"));
    EXPECT_EQ(s.get_string("a.b"), " x=y");
    EXPECT_FALSE(s.parse_assignment("novalue"));
    // A key of nothing but spaces counts as missing.
    EXPECT_FALSE(s.parse_assignment(" =v"));
    // Letters go to upper case, and both the dot and the hyphen become underscores.
    EXPECT_EQ(engine::Settings::environment_name("battle.host-name"), "IRONMERE_BATTLE_HOST_NAME");
    ::unsetenv("IRONMERE_CORE_TEST_PORT");
    ::unsetenv("IRONMERE_CORE_TEST_HOST");
}

TEST(Settings, NumbersAreWholeAndInRange) {
    struct Case {
        const char* text;
        std::optional<std::int64_t> expected;
    };
    // Both 64-bit limits parse, and one step beyond either is refused instead of wrapping or
    // clamping. Spaces are dropped at the ends but not inside, and one sign is allowed if digits
    // follow it.
    const Case cases[] = {
        {"0", 0},
        {" 42 ", 42},
        {"+7", 7},
        {"-7", -7},
        {"9223372036854775807", INT64_MAX},
        {"-9223372036854775808", INT64_MIN},
        {"9223372036854775808", std::nullopt},
        {"-9223372036854775809", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"+-1", std::nullopt},
        {"1 2", std::nullopt},
        {"12a", std::nullopt},
        {"0x10", std::nullopt},
        {"1.5", std::nullopt},
        {"\xd9\xa3", std::nullopt},  // a non-ASCII digit
    };
    for (const auto& c : cases)
        EXPECT_EQ(engine::parse_int64(c.text), c.expected) << c.text;

    EXPECT_EQ(engine::parse_double("1e3"), 1000.0);
    EXPECT_EQ(engine::parse_double("-0.25"), -0.25);
    // "1e999" is well formed but exceeds what a double can hold, so it is refused like the
    // spelled-out infinities.
    for (const char* bad : {"nan", "inf", "-inf", "1e999", "1,5", "", "1.0x"}) {
        EXPECT_EQ(engine::parse_double(bad), std::nullopt) << bad;
    }
    engine::Settings s;
    s.set_use_environment(false);
    // Text that does not parse as the type asked for gives the caller's default, as if the setting
    // were absent.
    s.set_override("n", "12x");
    s.set_override("b", "maybe");
    EXPECT_EQ(s.get_int("n", 5), 5);
    EXPECT_EQ(s.get_bool("b", true), true);
    // The default stays true, so the false below can only come from the text "off".
    s.set_override("b", "off");
    EXPECT_EQ(s.get_bool("b", true), false);
}

TEST(Settings, SecretsComeFromTheirOwnSourceOnly) {
    ::setenv("IRONMERE_STORE_PASSWORD", "from-env", 1);
    // The variable set above has the name that Settings would derive from store.password, where it
    // would win over the file.
    engine::Secrets secrets;
    ASSERT_TRUE(secrets.load_text("store.password = \"from-file\"\ncoupons = [\"A\", \"B\"]"));
    EXPECT_EQ(secrets.get_string("store.password"), "from-file")
        << "the environment is not consulted";
    EXPECT_EQ(secrets.get_list("coupons").size(), 2u);
    ::unsetenv("IRONMERE_STORE_PASSWORD");

    // Empties the journal, so the lines read below come from the failed load.
    engine::testing::reset_engine();
    TempFolder dir;
    const fs::path broken = dir.path() / "secrets.toml";
    // The string is never closed, so the parse error falls right on the secret value.
    std::ofstream(broken) << "key = \"sekrit-value";
    // No error string is passed here, so the log is the place where a careless message could
    // appear.
    EXPECT_FALSE(secrets.load_file(broken));
    for (const auto& line : engine::journal().texts(engine::JournalKind::log_error)) {
        EXPECT_EQ(line.find("sekrit"), std::string::npos) << "a secret reached the log";
    }
    // The key was read before the error, but a failed load keeps none of it.
    EXPECT_FALSE(secrets.get("key").has_value());
}

}  // namespace
