// What the preference store refuses at open, how it reports saves that fail, and how the
// settings table judges what files, the environment and overrides give it.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>

#include <sqlite3.h>
#include "engine/core.hpp"
#include "engine/testing.hpp"

#include "temp_folder.hpp"

namespace {

namespace fs = std::filesystem;

using core_test::TempFolder;

// Stream buffer iterators do not skip whitespace and binary mode translates nothing, so the result
// can be compared byte for byte. A file that cannot be opened reads as an empty string.
std::string bytes_of(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The temporary stream is closed at the end of the statement, so the bytes are on file before the
// next call opens it. Truncation matters where a path is reused: a shorter case would otherwise
// keep the tail of a longer one.
void write_bytes(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// A store as a player's profile looks: hashed names and enciphered values, several pages.
std::map<std::string, engine::PreferenceStore::Value, std::less<>> profile_values() {
    // The fixed seed makes each call build the same map, so one call can fill a store and a later
    // one can serve as the expected contents.
    std::map<std::string, engine::PreferenceStore::Value, std::less<>> values;
    std::mt19937 rng(11);
    for (int i = 0; i < 48; ++i) {
        std::string name(32, '0');
        std::string text(88, 'A');
        for (char& c : name)
            c = "0123456789abcdef"[rng() % 16];
        for (char& c : text)
            c = static_cast<char>('A' + rng() % 26);
        values.emplace(name, text);
    }
    // A single integer among the 48 strings makes the profile cover both kinds of value.
    values.emplace("Tuto", std::int32_t{3});
    return values;
}

// Builds the profile through the store itself and returns the finished file's bytes, which the
// damage cases then cut up.
std::string make_profile(const fs::path& file) {
    auto store = engine::SqlitePreferenceStore::open(file);
    EXPECT_NE(store, nullptr);
    for (const auto& [key, value] : profile_values()) {
        // The variant's held type picks the setter; std::get on the wrong alternative would throw.
        if (const auto* i = std::get_if<std::int32_t>(&value))
            store->set_int(key, *i);
        else
            store->set_string(key, std::get<std::string>(value));
    }
    store->save();
    // The store is closed before the file is read, so the bytes are those of a store no longer in
    // use.
    store.reset();
    return bytes_of(file);
}

// Bytes of a database built by `sql`.
std::string database_bytes(const fs::path& file, const char* sql) {
    // Goes straight to SQLite, past the store, to make databases the store would not create. The
    // file is removed at the end: callers get only the bytes and write them where they need them.
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    // Closing comes before reading and removing, so no connection still holds the file.
    sqlite3_close(db);
    std::string bytes = bytes_of(file);
    fs::remove(file);
    return bytes;
}

TEST(StoreChecks, ADamagedStoreIsRefusedAndLeftByteForByte) {
    engine::testing::reset_engine();
    engine::set_log_echo(false);
    TempFolder dir;
    const std::string good = make_profile(dir.path() / "good.sqlite3");
    // The cuts below go up to 8192 bytes. In a smaller file, substr would return the whole intact
    // database and the case would open instead of being refused.
    ASSERT_GT(good.size(), 12000u) << "the profile should span several pages";
    std::mt19937 rng(5);
    // Same length as the good file, so the size cannot be what gives the noise away.
    std::string noise(good.size(), '\0');
    for (char& c : noise)
        c = static_cast<char>(rng());

    struct Case {
        const char* name;
        std::string bytes;
        // A fragment the error text must contain, which ties each kind of damage to its own
        // reason.
        const char* words;
    };
    // Cuts at 5000, 6000 and 7000 end inside a page, while 8192 leaves whole pages but too few of
    // them. 60 bytes is less than SQLite's 100-byte header. The last two cases are sound databases
    // that lack prefs as a real table.
    const Case cases[] = {
        {"cut to 5000 bytes", good.substr(0, 5000), "malformed"},
        {"cut to 6000 bytes", good.substr(0, 6000), "malformed"},
        {"cut to 7000 bytes", good.substr(0, 7000), "malformed"},
        {"cut at a page boundary", good.substr(0, 8192), "malformed"},
        {"cut inside the header", good.substr(0, 60), "damaged"},
        {"one byte", "x", "too short"},
        {"random bytes", noise, "not a database"},
        {"another program's database",
         database_bytes(dir.path() / "other.sqlite3", "CREATE TABLE scores (n INTEGER);"),
         "without the table"},
        {"the table's name on a view",
         database_bytes(dir.path() / "view.sqlite3",
                        "CREATE TABLE t (key, kind, int_value, text_value);"
                        "CREATE VIEW prefs AS SELECT * FROM t;"),
         "without the table"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One path serves all cases, each overwriting the one before.
        const fs::path file = dir.path() / "prefs.sqlite3";
        write_bytes(file, c.bytes);
        std::string error;
        // Starts as none, so the value checked below must have been set by this call; it is reset
        // again before the image is tried.
        auto failure = engine::StoreOpenFailure::none;
        EXPECT_EQ(engine::SqlitePreferenceStore::open(file, &error, &failure), nullptr);
        EXPECT_EQ(failure, engine::StoreOpenFailure::damaged);
        EXPECT_NE(error.find(file.string()), std::string::npos) << error;
        EXPECT_NE(error.find(c.words), std::string::npos) << error;
        // Reading the file back shows that open neither repaired, truncated nor initialized what
        // it refused.
        EXPECT_EQ(bytes_of(file), c.bytes) << "a refused store was written";

        failure = engine::StoreOpenFailure::none;
        // The image is a view into the case's own string, which outlives the call.
        const auto* data = reinterpret_cast<const std::uint8_t*>(c.bytes.data());
        EXPECT_EQ(
            engine::SqlitePreferenceStore::open_image({data, c.bytes.size()}, &error, &failure),
            nullptr);
        EXPECT_EQ(failure, engine::StoreOpenFailure::damaged);
    }

    // The intact bytes open with everything they hold, from a file and as an image.
    write_bytes(dir.path() / "prefs.sqlite3", good);
    auto from_file = engine::SqlitePreferenceStore::open(dir.path() / "prefs.sqlite3");
    ASSERT_NE(from_file, nullptr);
    // Map equality covers keys, kinds and contents of all 49 values.
    EXPECT_EQ(from_file->values(), profile_values());
    const auto* data = reinterpret_cast<const std::uint8_t*>(good.data());
    auto image = engine::SqlitePreferenceStore::open_image({data, good.size()});
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->values(), profile_values());
}

TEST(StoreChecks, NewAndEmptyFilesOpenAsNewStores) {
    engine::testing::reset_engine();
    TempFolder dir;
    // Three starting points count as new: a file in a folder that does not exist yet, a file of
    // zero bytes, and a valid database with no tables. A database that has tables but not the
    // expected one is refused in the test above.
    const fs::path empty = dir.path() / "empty.sqlite3";
    write_bytes(empty, "");
    const std::string empty_database =
        database_bytes(dir.path() / "blank.sqlite3", "PRAGMA user_version = 1;");
    const fs::path blank = dir.path() / "blank.sqlite3";
    // Written again because database_bytes removed the file after reading it.
    write_bytes(blank, empty_database);
    for (const fs::path& file : {dir.path() / "deeper" / "new.sqlite3", empty, blank}) {
        SCOPED_TRACE(file.string());
        std::string error;
        auto store = engine::SqlitePreferenceStore::open(file, &error);
        ASSERT_NE(store, nullptr) << error;
        EXPECT_TRUE(store->values().empty());
        // Opening is not enough: a write and a save show that the table was set up and the file
        // accepts data.
        store->set_int("LV", 4);
        store->save();
        EXPECT_FALSE(store->save_failed());
    }
    // An empty span is to an image what a zero-byte file is to a path: a new store, not a damaged
    // one.
    auto image = engine::SqlitePreferenceStore::open_image({});
    ASSERT_NE(image, nullptr);
    image->set_string("ID", "x");
    image->save();
    EXPECT_EQ(image->save_count(), 1u);
}

TEST(StoreChecks, APathThatIsNoFileIsRefused) {
    engine::testing::reset_engine();
    TempFolder dir;
    write_bytes(dir.path() / "plain", "a file");
    struct Case {
        fs::path path;
        const char* words;
    };
    // The second path runs through a regular file where a folder is needed, so the missing folder
    // cannot be created either.
    const Case cases[] = {
        {dir.path(), "is a folder, not a store file"},
        {dir.path() / "plain" / "prefs.sqlite3", "is a file, not a folder"},
    };
    for (const Case& c : cases) {
        std::string error;
        auto failure = engine::StoreOpenFailure::none;
        EXPECT_EQ(engine::SqlitePreferenceStore::open(c.path, &error, &failure), nullptr);
        // Reported as unusable and not as damaged, which lets a caller tell a wrong path from a
        // broken store.
        EXPECT_EQ(failure, engine::StoreOpenFailure::unusable);
        EXPECT_NE(error.find(c.words), std::string::npos) << error;
    }
    EXPECT_EQ(bytes_of(dir.path() / "plain"), "a file");
}

// A backend whose saves fail while told to.
class FailingStore final : public engine::PreferenceStore {
  public:
    // Each attempt to save uses one up; at 0 saves succeed again.
    int failures_to_come = 0;
    // One full snapshot per successful save: the size counts the successes and back() is the
    // latest durable state.
    std::vector<std::map<std::string, Value, std::less<>>> durable;

  protected:
    // The one step a backend supplies here. The base class hands over the complete map and turns a
    // false return into save_failed, with the cause as save_failure.
    bool persist(const std::map<std::string, Value, std::less<>>& values,
                 std::string& cause) override {
        if (failures_to_come > 0) {
            --failures_to_come;
            cause = "No space left on device";
            return false;
        }
        durable.push_back(values);
        return true;
    }
};

// Counts log lines, not occurrences: a line that repeats the text still adds 1.
std::size_t errors_naming(const std::string& text) {
    std::size_t n = 0;
    for (const auto& line : engine::journal().texts(engine::JournalKind::log_error))
        n += line.find(text) != std::string::npos ? 1 : 0;
    return n;
}

TEST(StoreChecks, AFailingSaveIsLoggedOnceAndTriedAgainAtTheNext) {
    engine::testing::reset_engine();
    engine::set_log_echo(false);
    FailingStore s;
    s.set_int("LV", 1);
    // This save succeeds and gives the baseline of one durable snapshot that the failures must not
    // change.
    s.save();
    s.failures_to_come = 3;
    s.set_int("LV", 2);
    for (int i = 0; i < 3; ++i)
        s.save();
    EXPECT_TRUE(s.save_failed());
    EXPECT_EQ(s.save_failure(), "No space left on device");
    // Three failed saves, one log line: only the first of a run is logged.
    EXPECT_EQ(errors_naming("No space left on device"), 1u) << "one line for a run of failures";
    EXPECT_EQ(s.durable.size(), 1u);
    // Failed attempts are not counted, so the count is still that of the first save.
    EXPECT_EQ(s.save_count(), 1u);

    s.save();  // the disk has room again: everything written so far is saved
    EXPECT_FALSE(s.save_failed());
    EXPECT_TRUE(s.save_failure().empty());
    ASSERT_EQ(s.durable.size(), 2u);
    // The value 2 was set before the failures. It stayed in memory and reached the backend without
    // being set again.
    EXPECT_EQ(std::get<std::int32_t>(s.durable.back().at("LV")), 2);

    // Nothing was set since the last save, yet the backend is asked again and can fail. The
    // success in between ended the earlier run, so this failure gets its own line.
    s.failures_to_come = 1;
    s.save();
    EXPECT_EQ(errors_naming("No space left on device"), 2u) << "a new run of failures";
}

TEST(StoreChecks, ASaveIntoAVanishedFolderFailsWithItsCause) {
    engine::testing::reset_engine();
    engine::set_log_echo(false);
    TempFolder dir;
    // Opening creates the folder, which the test needs in order to take it away later.
    auto store = engine::SqlitePreferenceStore::open(dir.path() / "sub" / "prefs.sqlite3");
    ASSERT_NE(store, nullptr);
    store->set_int("LV", 3);
    store->save();
    ASSERT_FALSE(store->save_failed());
    fs::remove_all(dir.path() / "sub");  // the save's journal has nowhere to go
    store->set_int("LV", 4);
    store->save();
    // The second failing save belongs to the same run and must not add another log line.
    store->save();
    EXPECT_TRUE(store->save_failed());
    ASSERT_FALSE(store->save_failure().empty());
    // The logged text is rebuilt from save_failure, so the log and the accessor must name the same
    // cause.
    EXPECT_EQ(errors_naming("save failed (" + store->save_failure() + ")"), 1u);
}

// ---------------------------------------------------------------------------------------

// The environment variables a case sets, removed again when it ends.
class Environment {
  public:
    void set(const std::string& name, const std::string& value) {
        ::setenv(name.c_str(), value.c_str(), 1);
        // Remembered for the destructor. Setting one name twice is harmless, as removing a
        // variable that is already gone does nothing.
        names_.push_back(name);
    }
    // Variables are removed, not put back to a value they had before the test.
    ~Environment() {
        for (const auto& n : names_)
            ::unsetenv(n.c_str());
    }

  private:
    std::vector<std::string> names_;
};

TEST(SettingsTable, EverySourceIsCheckedByKeyTypeAndRange) {
    enum class From { file, set, env };
    struct Case {
        From from;
        const char* key;
        const char* value;               // TOML for a file, text otherwise
        // Each listed fragment must occur in the one problem reported.
        std::vector<const char*> words;  // none: accepted
    };
    // A message has to name its source: --set for an override, the variable for the environment,
    // file and line for a file. The port limits are tried from both sides, with 65535 accepted and
    // 0 and 70000 refused. A misspelt key under a known table is reported from the environment,
    // while a variable outside the known tables is left alone.
    const Case cases[] = {
        {From::set, "battle.port", "abc", {"battle.port", "\"abc\"", "--set", "1 to 65535"}},
        {From::set, "battle.port", "41693x", {"not a whole number", "1 to 65535"}},
        {From::set, "battle.port", "70000", {"\"70000\"", "out of range", "1 to 65535"}},
        {From::set, "battle.port", "-5", {"\"-5\"", "out of range"}},
        {From::set, "battle.port", "0", {"out of range"}},
        {From::set, "battle.port", " 4000 ", {}},
        {From::env, "battle.port", "abc", {"IRONMERE_BATTLE_PORT", "\"abc\"", "1 to 65535"}},
        {From::env, "battle.port", "65535", {}},
        {From::file, "battle.port", "\"abc\"", {"test.toml:2", "\"abc\"", "1 to 65535"}},
        {From::file, "battle.port", "70000", {"test.toml:2", "out of range"}},
        {From::file, "battle.port", "59595", {}},
        {From::file, "battle.port", "[1]", {"battle.port", "a list"}},
        {From::set, "no.such.key", "1", {"no.such.key", "--set", "no such setting"}},
        {From::file, "no.such.key", "1", {"no.such.key", "test.toml:2", "no such setting"}},
        {From::env, "battle.prot", "1", {"IRONMERE_BATTLE_PROT", "no such setting"}},
        {From::env, "elsewhere.thing", "1", {}},  // not in any table's part of the environment
        {From::set, "battle.hosts", "a,b,c,d,e,f", {}},
        {From::set, "battle.hosts", R"(["a", "b", "c", "d", "e", "f"])", {}},
        {From::set, "battle.hosts", "a,b", {"battle.hosts", "2 items", "a list of 6"}},
        {From::set, "battle.hosts", "[", {"battle.hosts", "not a list"}},
        {From::set, "battle.hosts", "a,,c,d,e,f", {"not a list"}},
        {From::env, "battle.hosts", "a,b,c,d,e,f", {}},
        {From::env, "battle.hosts", "a", {"IRONMERE_BATTLE_HOSTS", "1 items"}},
        {From::file, "battle.hosts", "\"a\"", {"battle.hosts", "not a list"}},
        {From::file, "battle.hosts", R"(["a", "", "c", "d", "e", "f"])", {"an empty item"}},
        {From::set, "rank.host", "", {"rank.host", "empty"}},
        {From::set, "store.path", "", {}},
        {From::set, "video_ad.show", "skiped", {"\"skiped\"", "one of completed, skipped"}},
        {From::set, "video_ad.load_delay", "nan", {"not a finite number", "0 to 3600"}},
        {From::set, "video_ad.load_delay", "-1", {"out of range"}},
        {From::set, "video_ad.load_delay", "0.5", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.value);
        engine::Settings s;
        // Declared inside the loop, so a case's variable is gone before the next case asks for
        // problems.
        Environment env;
        const std::string key = c.key;
        switch (c.from) {
            case From::file: {
                const auto dot = key.rfind('.');
                const std::string text =
                    "[" + key.substr(0, dot) + "]\n" + key.substr(dot + 1) + " = " + c.value;
                std::string error;
                // Loading succeeds even for a wrong type or an unknown key, since the text is
                // valid TOML; judging the values is left to problems().
                ASSERT_TRUE(s.load_text(text, &error, "test.toml")) << error;
                break;
            }
            case From::set:
                s.set_override(key, c.value);
                break;
            case From::env:
                env.set(engine::Settings::environment_name(key), c.value);
                break;
        }
        const std::vector<std::string> problems = s.problems();
        if (c.words.empty()) {
            // front() is evaluated only when the expectation fails, and then the list has an
            // entry.
            EXPECT_TRUE(problems.empty()) << problems.front();
            continue;
        }
        // One bad value must give one complaint, not a second one for the same cause. The
        // assertion also guards the index below.
        ASSERT_EQ(problems.size(), 1u);
        for (const char* w : c.words)
            EXPECT_NE(problems[0].find(w), std::string::npos) << problems[0] << " lacks " << w;
    }
}

TEST(SettingsTable, ListsAreOverriddenLikeEveryOtherSetting) {
    engine::Settings s;
    Environment env;
    // Puts the table's defaults under all other sources; the steps that follow lay a file, the
    // environment and an override on top, checking the list after each.
    s.use_table_defaults();
    EXPECT_EQ(s.get_list("battle.hosts"), std::vector<std::string>(6, "127.0.0.1"));
    EXPECT_EQ(s.get_int("battle.port"), 59595) << "the table's default beneath every file";
    ASSERT_TRUE(s.load_text("[battle]\nhosts = [\"f1\", \"f2\"]\nport = 1000\n"));
    // Two items come back although the table asks for 6: get_list returns what was given, and the
    // length is a matter for problems().
    EXPECT_EQ(s.get_list("battle.hosts"), (std::vector<std::string>{"f1", "f2"}));
    EXPECT_EQ(s.get_int("battle.port"), 1000);
    env.set("IRONMERE_BATTLE_HOSTS", "e1, e2");
    EXPECT_EQ(s.get_list("battle.hosts"), (std::vector<std::string>{"e1", "e2"}));
    // The bracketed form may mix strings and whole numbers; 7 comes back as the text "7".
    s.set_override("battle.hosts", R"(["s1", 7])");
    EXPECT_EQ(s.get_list("battle.hosts"), (std::vector<std::string>{"s1", "7"}));
    s.set_use_environment(false);
    // An empty override is a value of its own: it gives an empty list and does not fall through to
    // the file's f1 and f2.
    s.set_override("battle.hosts", "");
    EXPECT_TRUE(s.get_list("battle.hosts").empty());
}

TEST(SettingsTable, ListTexts) {
    using Items = std::vector<std::string>;
    // nullopt means the text is no list, while Items{} is a valid list of nothing. A stray comma
    // would mean an empty item, so it spoils the whole text. In brackets, fractions and nested
    // lists are refused, and so is anything after the closing bracket, even a line that would be
    // valid TOML by itself.
    const std::pair<const char*, std::optional<Items>> cases[] = {
        {"", Items{}},
        {"a", Items{"a"}},
        {" a , b ", Items{"a", "b"}},
        {"a,", std::nullopt},
        {",a", std::nullopt},
        {"a,,b", std::nullopt},
        {R"(["a", 3])", Items{"a", "3"}},
        {"[]", Items{}},
        {"[", std::nullopt},
        {"[1.5]", std::nullopt},
        {"[[1]]", std::nullopt},
        {"[\"a\"]\nsneaked = 1", std::nullopt},
    };
    for (const auto& [text, items] : cases)
        EXPECT_EQ(engine::parse_list(text), items) << text;
}

TEST(SettingsTable, FileErrorsNameTheFileAndLine) {
    TempFolder dir;
    engine::Settings s;
    struct Case {
        fs::path file;
        std::string text;  // written when not empty
        std::vector<std::string> words;
    };
    const Case cases[] = {
        {dir.path() / "broken.toml",
         "[battle]\nport = 1\nhosts = [\n",
         {"broken.toml:3:", "end-of-file"}},
        {dir.path() / "none.toml", "", {"none.toml", "no such file"}},
        {dir.path(), "", {"a folder, not a file"}},
    };
    for (const Case& c : cases) {
        // Cases without text write nothing, which keeps none.toml missing and leaves the folder
        // alone.
        if (!c.text.empty())
            write_bytes(c.file, c.text);
        std::string error;
        EXPECT_FALSE(s.load_file(c.file, &error));
        for (const auto& w : c.words)
            EXPECT_NE(error.find(w), std::string::npos) << error;
    }
    EXPECT_FALSE(s.has("battle.port")) << "a broken file adds nothing";
}

TEST(SettingsTable, SecretsFilesThatCannotServeSayWhyButNeverAValue) {
    engine::testing::reset_engine();
    engine::set_log_echo(false);
    TempFolder dir;
    // The missing closing quote puts the error on the very line that holds the value, where a
    // message quoting its source would reveal it.
    write_bytes(dir.path() / "broken.toml", "[secure_store]\nname_password = \"hunter2-sekrit\n");
    struct Case {
        fs::path file;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        {dir.path() / "broken.toml", {"broken.toml:2:", "not valid TOML"}},
        {dir.path() / "none.toml", {"the secrets file", "none.toml", "no such file"}},
        {dir.path(), {"a folder"}},
    };
    for (const Case& c : cases) {
        // A fresh object per case, so nothing loaded earlier can influence the result.
        engine::Secrets secrets;
        std::string error;
        EXPECT_FALSE(secrets.load_file(c.file, &error));
        for (const auto& w : c.words)
            EXPECT_NE(error.find(w), std::string::npos) << error;
        // Looks for the start of the value only, so a message that quotes it in part is caught
        // too.
        EXPECT_EQ(error.find("hunter2"), std::string::npos) << error;
        EXPECT_TRUE(engine::journal().texts(engine::JournalKind::log_error).empty())
            << "the reason goes to the caller, not to the log";
    }
}

}  // namespace
