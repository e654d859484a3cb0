// The real client program against bad input at its edges: damaged and unwritable profiles,
// broken settings files, mistyped and out-of-range settings, bad numbers on the command line
// and secrets files that cannot serve. Every row must end with its exit status and a message
// that says what is wrong, and must leave the player's profile byte for byte as it was.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/log.hpp"
#include "engine/prefs_sqlite.hpp"
#include "engine/settings.hpp"
#include "record/save_data_sc.hpp"
#include "record/secure_store.hpp"
#include "record/stored_keys.hpp"
#include "support/child_process.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Set by the build, so the secrets are found in the source tree whatever folder the tests run in.
const fs::path kSourceDir = IRONMERE_TEST_SOURCE_DIR;
const fs::path kDevSecrets = kSourceDir / "config" / "secrets.dev.toml";

// Binary mode keeps every byte as it is. A file that cannot be opened gives an empty string, so a
// profile that vanished during a run differs from the bytes read before it.
std::string bytes_of(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces whatever the file held. The stream is a temporary that closes at the end of the
// statement, so the text is written out before a client starts.
void write_text(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// What the player has in the profile every row starts from.
struct Progress {
    // The defaults are both what write_profile() stores and what the tests expect back, so
    // comparing with Progress{} means that nothing was lost. New values here need no change
    // elsewhere.
    std::int32_t level = 12;
    std::int32_t gold = 345;
    // Stored under the key named Iron, here and in read_profile().
    std::int32_t silver = 6789;
    std::string name = "Tester";
    bool operator==(const Progress&) const = default;
};

// Every progress key, the name and the save checksum, enciphered as the game stores them.
void write_profile(const fs::path& file) {
    auto store = engine::SqlitePreferenceStore::open(file);
    ASSERT_NE(store, nullptr);
    // The codec and the checksum constants rest on the secrets that SetUpTestSuite() loads;
    // without them no profile could be enciphered or given its checksum.
    ASSERT_NE(record::active_codec(), nullptr);
    ASSERT_NE(record::active_checksum_constants(), nullptr);
    record::SecureStore secure(record::active_codec(), *store);
    const Progress p;
    // Collected in the order of kProgressKeys, because the checksum is taken over the values in
    // that order. Keys other than the three below keep their start value.
    std::vector<std::int32_t> values;
    for (const auto& key : record::StoredKey::kProgressKeys) {
        std::int32_t v = key.start;
        if (key.name == record::StoredKey::LV)
            v = p.level;
        else if (key.name == record::StoredKey::Gold)
            v = p.gold;
        else if (key.name == record::StoredKey::Iron)
            v = p.silver;
        secure.set_int(key.name, v);
        values.push_back(v);
    }
    secure.set_int(
        record::StoredKey::Checksum,
        record::checksum_of(*record::active_checksum_constants(), values.data(), values.size()));
    secure.set_string(record::StoredKey::ID, p.name);
    store->save();
}

// What a profile holds, read from a copy so that the file itself stays untouched.
std::optional<Progress> read_profile(const fs::path& file) {
    const fs::path copy = file.string() + ".read";
    fs::copy_file(file, copy, fs::copy_options::overwrite_existing);
    // Opening a database and working with it may touch its file, which would spoil the byte
    // comparisons, so only the copy is opened.
    auto store = engine::SqlitePreferenceStore::open(copy);
    std::optional<Progress> p;
    if (store) {
        record::SecureStore secure(record::active_codec(), *store);
        // The fallbacks -1 and "?" differ from every default in Progress, so a missing value makes
        // the comparison fail instead of passing for a stored one. A store that does not open
        // gives nullopt, which equals no Progress either.
        p = Progress{secure.get_int(record::StoredKey::LV, -1),
                     secure.get_int(record::StoredKey::Gold, -1),
                     secure.get_int(record::StoredKey::Iron, -1),
                     secure.get_string(record::StoredKey::ID, "?")};
    }
    // Closes the database before its file is removed.
    store.reset();
    fs::remove(copy);
    return p;
}

// The database header's file change counter (bytes 24 to 27, big-endian), which every
// committed save moves on.
std::uint32_t change_counter(const std::string& bytes) {
    // Too short to hold the counter, as with a missing or cut file.
    if (bytes.size() < 28)
        return 0;
    // Shifts the bytes in from the highest to the lowest: 00 00 01 02 gives 258. The cast to an
    // unsigned byte keeps values from 0x80 up from being sign-extended into the higher bits.
    std::uint32_t n = 0;
    for (int i = 24; i < 28; ++i)
        n = n << 8 | static_cast<std::uint8_t>(bytes[static_cast<std::size_t>(i)]);
    return n;
}

// A row's own folder, with the profile at <folder>/profile/prefs.sqlite3.
class RowFolder {
  public:
    // The process id keeps parallel test runs apart and the serial number keeps rows of one run
    // apart. A folder left from an earlier run with the same name is removed first, so each row
    // starts from a freshly written profile.
    RowFolder() {
        static int serial = 0;
        path_ =
            fs::path(::testing::TempDir()) /
            ("ironmere_bad_input_" + std::to_string(::getpid()) + "_" + std::to_string(++serial));
        fs::remove_all(path_);
        fs::create_directories(path_ / "profile");
        write_profile(profile());
    }
    ~RowFolder() {
        // Writable again, so that also an ordinary user can remove what a row made read-only.
        std::error_code ec;
        // The top folder comes first, since the walk below cannot enter it otherwise. The calls
        // take an error code because a destructor must not throw.
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
        for (auto it = fs::recursive_directory_iterator(path_, ec);
             it != fs::recursive_directory_iterator(); it.increment(ec)) {
            // An entry gets its permissions back before the iterator moves on, and only that move
            // opens a folder, so read-only folders further down can be entered too.
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
        }
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }
    fs::path profile() const { return path_ / "profile" / "prefs.sqlite3"; }
    // `text` with every "{dir}" replaced by the folder.
    std::string expand(std::string text) const {
        // Each search starts again from the front until no "{dir}" is left, so several places in
        // one text are replaced. The folder's own path must not contain "{dir}", or the loop would
        // never end.
        for (auto at = text.find("{dir}"); at != std::string::npos; at = text.find("{dir}"))
            text.replace(at, 5, path_.string());
        return text;
    }

  private:
    fs::path path_;
};

// The status stays at -999, which no row expects, when the program does not end in time; such a
// run fails the comparison and still shows what was printed.
struct Outcome {
    int status = -999;
    std::string output;  // stdout and stderr
};

// Variables of the developer's or the CI's shell that would change what a row means.
const std::vector<std::string> kOwnVariables = {"IRONMERE_CONFIG_DIR", "IRONMERE_SECRETS_FILE",
                                                "IRONMERE_STORE_PATH", "IRONMERE_BATTLE_PORT",
                                                "IRONMERE_BATTLE_HOSTS"};

// Joins both output streams, so a row finds its message whichever one it went to. The known
// variables are unset first and the row's own follow, so a row can give one of them a value while
// the others stay unset.
test_support::ChildOptions client_options(
    const std::vector<std::pair<std::string, std::string>>& environment, bool honour_permissions) {
    test_support::ChildOptions o;
    o.merge_stderr = true;
    o.honour_permissions = honour_permissions;
    for (const auto& name : kOwnVariables)
        o.environment.emplace_back(name, std::nullopt);
    for (const auto& [name, value] : environment)
        o.environment.emplace_back(name, value);
    return o;
}

// Reads until no more lines come and only then waits for the end. Waiting first could hang: a
// child that fills the pipe blocks until somebody reads it.
Outcome run_program(const std::string& program, const std::vector<std::string>& args,
                    const test_support::ChildOptions& o) {
    test_support::ChildProcess child(test_support::binary_path(program), args, o);
    Outcome out;
    while (auto line = child.read_line(30s))
        out.output += *line + "\n";
    out.status = child.wait(30s).value_or(-999);
    return out;
}

// The values of the development secrets file, none of which may ever be printed.
std::vector<std::string> secret_values() {
    // A separate object, so the secrets this process already uses are not loaded a second time.
    engine::Secrets s;
    EXPECT_TRUE(s.load_file(kDevSecrets));
    std::vector<std::string> values;
    for (const char* key : {"secure_store.cipher_password", "secure_store.name_password",
                            "secure_store.derivation_salt", "save_checksum.multiplier",
                            "save_checksum.start_addend", "save_checksum.final_addend"}) {
        values.push_back(s.get_string(key));
    }
    return values;
}

// The development secrets file with every line that contains `containing` replaced by
// `replacement` (left out when it is empty).
std::string dev_secrets_where(const std::string& containing, const std::string& replacement) {
    // With an empty `containing` the file is copied unchanged. The match is a plain substring of
    // the line. Every line put out ends with a newline, so text that a row appends starts on a
    // line of its own.
    std::ifstream in(kDevSecrets);
    std::string out;
    for (std::string line; std::getline(in, line);) {
        if (containing.empty() || line.find(containing) == std::string::npos)
            out += line + "\n";
        else if (!replacement.empty())
            out += replacement + "\n";
    }
    return out;
}

// One run of the client with its expected end. "{dir}" is replaced in the arguments, the
// environment values, the words and the profile argument alike. profile_arg comes last and has a
// default, so a row names it only when the profile path itself is the case.
struct Row {
    std::string name;
    // Makes the row's damage inside its folder (the profile is there already).
    std::function<void(const RowFolder&)> prepare;
    std::vector<std::string> args;  // "{dir}" is the row's folder
    std::vector<std::pair<std::string, std::string>> environment;
    int status;
    std::vector<std::string> words;  // in the message
    std::string profile_arg = "{dir}/profile";
};

// Holds the one procedure all the tables go through. The secrets are loaded once for the suite and
// must be there before the first RowFolder, whose constructor already writes an enciphered
// profile.
class BadInput : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // Keeps this process's own log lines out of the test output; the clients are separate
        // processes with their own output.
        engine::set_log_echo(false);
        ASSERT_TRUE(engine::secrets().load_file(kDevSecrets));
    }

    void run_rows(const std::vector<Row>& rows, bool honour_permissions) {
        const std::vector<std::string> secrets = secret_values();
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            // A new folder for each row, removed at the end of its turn, so one row's damage
            // cannot reach the next.
            RowFolder dir;
            if (row.prepare)
                row.prepare(dir);
            // Taken after the damage is done: a damaged profile has to survive as it is, neither
            // repaired nor replaced with a new one.
            const std::string before = bytes_of(dir.profile());
            // The five seconds bound a client that starts playing against expectation. The row's
            // own arguments are added behind these, so a row testing --seconds gives that option a
            // second time.
            std::vector<std::string> args = {"--profile", dir.expand(row.profile_arg),
                                             "--scene",   "1",
                                             "--seconds", "5",
                                             "--lang",    "en"};
            for (const auto& a : row.args)
                args.push_back(dir.expand(a));
            std::vector<std::pair<std::string, std::string>> environment;
            for (const auto& [name, value] : row.environment)
                environment.emplace_back(name, dir.expand(value));
            const Outcome out = run_program("src/app/ironmere", args,
                                            client_options(environment, honour_permissions));
            EXPECT_EQ(out.status, row.status) << out.output;
            for (const auto& w : row.words) {
                EXPECT_NE(out.output.find(dir.expand(w)), std::string::npos)
                    << "no \"" << dir.expand(w) << "\" in:\n"
                    << out.output;
            }
            // The client prints its summary when a session ends, so its absence shows that the
            // client stopped before playing.
            EXPECT_EQ(out.output.find("summary:"), std::string::npos) << "the client ran";
            for (const auto& s : secrets)
                EXPECT_EQ(out.output.find(s), std::string::npos) << "a secret value was printed";
            EXPECT_EQ(bytes_of(dir.profile()), before) << "the profile was written";
        }
    }
};

// Makes a prepare step that keeps only the first `size` bytes. The length is checked first,
// because cutting a shorter file would change nothing and the row would test an intact profile.
std::function<void(const RowFolder&)> cut_profile_to(std::size_t size) {
    return [size](const RowFolder& dir) {
        const std::string bytes = bytes_of(dir.profile());
        ASSERT_GT(bytes.size(), 7000u) << "the profile must be longer than every cut";
        write_text(dir.profile(), bytes.substr(0, size));
    };
}

// Makes the parent folders as well, so a name such as "config/ironmere.toml" works in a new row
// folder.
void write_in(const RowFolder& dir, const std::string& name, const std::string& text) {
    fs::create_directories((dir.path() / name).parent_path());
    write_text(dir.path() / name, text);
}

TEST_F(BadInput, EveryRowStopsWithItsMessageAndKeepsTheProfile) {
    const std::string kDamaged = "{dir}/profile/prefs.sqlite3 is damaged";
    const std::string kAfresh = "another profile folder";
    const std::string kRange = "a whole number from 1 to 65535";
    // The generator has a fixed seed, so every run writes the same 9000 bytes and a failure can be
    // repeated.
    const auto noise = [](const RowFolder& dir) {
        std::mt19937 rng(3);
        std::string bytes(9000, '\0');
        for (char& c : bytes)
            c = static_cast<char>(rng());
        write_text(dir.profile(), bytes);
    };
    // A valid database that lacks the game's table. The profile has to be removed first, since
    // opening the existing file would only add the notes table to it.
    const auto other_database = [](const RowFolder& dir) {
        fs::remove(dir.profile());
        sqlite3* db = nullptr;
        sqlite3_open(dir.profile().c_str(), &db);
        sqlite3_exec(db, "CREATE TABLE notes (t TEXT); INSERT INTO notes VALUES ('x');", nullptr,
                     nullptr, nullptr);
        sqlite3_close(db);
    };
    // Captures copies of the name and the text, because the returned step runs later, when the
    // arguments of this call are gone.
    const auto file = [](std::string name, std::string text) {
        return [name, text](const RowFolder& dir) { write_in(dir, name, text); };
    };
    using Env = std::vector<std::pair<std::string, std::string>>;
    // The cut to 4096 bytes leaves exactly the first page, while the cuts to 5000, 6000 and 7000
    // end inside the second. The settings rows also ask for the place of the mistake: the list
    // left open on the third line must be reported as ":3:", and the bad port on the second as
    // ":2".
    std::vector<Row> rows = {
        {"cut to 5000 bytes", cut_profile_to(5000), {}, {}, 1, {kDamaged, kAfresh}},
        {"cut to 6000 bytes", cut_profile_to(6000), {}, {}, 1, {kDamaged, kAfresh}},
        {"cut to 7000 bytes", cut_profile_to(7000), {}, {}, 1, {kDamaged, kAfresh}},
        {"cut to one page", cut_profile_to(4096), {}, {}, 1, {kDamaged, kAfresh}},
        {"random bytes", noise, {}, {}, 1, {kDamaged, "not a database", kAfresh}},
        {"another database", other_database, {}, {}, 1, {kDamaged, "without the table"}},
        {"main settings file that does not parse",
         file("config/ironmere.toml", "[battle]\nport = 59595\nhosts = [\"a\",\n"),
         {},
         Env{{"IRONMERE_CONFIG_DIR", "{dir}/config"}},
         1,
         {"{dir}/config/ironmere.toml:3:"}},
        {"--config port that is text",
         file("extra.toml", "[battle]\nport = \"abc\"\n"),
         {"--config", "{dir}/extra.toml"},
         {},
         1,
         {"battle.port = \"abc\"", "{dir}/extra.toml:2", kRange}},
        {"--config key that no setting has",
         file("extra.toml", "[battle]\nprot = 1\n"),
         {"--config", "{dir}/extra.toml"},
         {},
         1,
         {"battle.prot ({dir}/extra.toml:2)", "no such setting"}},
        {"secrets file that does not parse",
         file("broken.toml", dev_secrets_where("", "") + "[extra]\nvalue = \"unclosed\n"),
         {"--set", "secrets.file={dir}/broken.toml"},
         {},
         1,
         {"the secrets file {dir}/broken.toml:", "not valid TOML"}},
        {"secrets file without a checksum constant",
         file("incomplete.toml", dev_secrets_where("multiplier", "")),
         {},
         Env{{"IRONMERE_SECRETS_FILE", "{dir}/incomplete.toml"}},
         1,
         {"{dir}/incomplete.toml", "save_checksum.multiplier is missing"}},
        {"secrets file without a password",
         file("incomplete.toml", dev_secrets_where("cipher_password", "")),
         {"--set", "secrets.file={dir}/incomplete.toml"},
         {},
         1,
         {"{dir}/incomplete.toml", "secure_store.cipher_password is missing"}},
        {"secrets file with a malformed salt",
         file("salt.toml", dev_secrets_where("derivation_salt", "derivation_salt = \"xyz\"")),
         {"--set", "secrets.file={dir}/salt.toml"},
         {},
         1,
         {"secure_store.derivation_salt is not 16 hexadecimal digits"}},
    };
    // Rows that change only the command line or the environment.
    struct Plain {
        std::vector<std::string> args;
        Env environment;
        int status;
        std::vector<std::string> words;
    };
    // Anything wrong with a setting ends in status 1, also when it came through --set; a bad
    // number for an option of the program itself, such as --seconds or --rate, ends in status 2.
    // The messages name the source of the value, so the words hold the option, the variable or the
    // file.
    const Plain plain[] = {
        {{"--set", "battle.port=abc"}, {}, 1, {"battle.port = \"abc\"", "--set", kRange}},
        {{"--set", "battle.port=41693x"}, {}, 1, {"\"41693x\"", "not a whole number", kRange}},
        {{"--set", "battle.port=70000"}, {}, 1, {"\"70000\"", "out of range", kRange}},
        {{"--set", "battle.port=-5"}, {}, 1, {"\"-5\"", "out of range", kRange}},
        {{}, {{"IRONMERE_BATTLE_PORT", "abc"}}, 1, {"\"abc\" (IRONMERE_BATTLE_PORT)", kRange}},
        {{"--set", "battle.hosts=127.0.0.1"}, {}, 1, {"battle.hosts", "a list of 6"}},
        {{"--set", "no.such.key=1"}, {}, 1, {"no.such.key (--set)", "no such setting"}},
        {{}, {{"IRONMERE_RANK_HOSTT", "x"}}, 1, {"IRONMERE_RANK_HOSTT", "no such setting"}},
        {{}, {{"IRONMERE_CONFIG_DIR", "{dir}/nowhere"}}, 1, {"nowhere/ironmere.toml", "no such"}},
        {{"--seconds", "nan"}, {}, 2, {"--seconds", "nan", "finite"}},
        {{"--seconds", "-1"}, {}, 2, {"--seconds", "-1", "out of range"}},
        {{"--rate", "nan"}, {}, 2, {"--rate", "nan", "finite"}},
        {{}, {{"IRONMERE_SECRETS_FILE", "{dir}/none.toml"}}, 1, {"{dir}/none.toml", "no such"}},
        {{}, {{"IRONMERE_SECRETS_FILE", "{dir}"}}, 1, {"the secrets file {dir}", "a folder"}},
    };
    for (const Plain& p : plain) {
        // The arguments and variables themselves serve as the row's name, so a failure shows what
        // was passed without a title for each row.
        std::string name;
        for (const auto& a : p.args)
            name += a + " ";
        for (const auto& [variable, value] : p.environment)
            name += variable + "=" + value;
        rows.push_back({name, nullptr, p.args, p.environment, p.status, p.words});
    }
    // The path exists but is a file where a folder is wanted, so this row replaces the default
    // profile argument.
    rows.push_back({"--profile naming the store file",
                    nullptr,
                    {},
                    {},
                    1,
                    {"--profile names a file", "{dir}/profile/prefs.sqlite3"},
                    "{dir}/profile/prefs.sqlite3"});
    run_rows(rows, false);
}

// Read-only files and folders, also when the tests run as root (the client then runs
// without root's power to pass over file permissions).
TEST_F(BadInput, ReadOnlyProfilesAndSecretsStopTheClient) {
    // Where permissions cannot be made to hold for the child, the client would write without
    // trouble and each row would fail for the wrong reason.
    if (!test_support::permissions_bind_children())
        GTEST_SKIP() << "file permissions cannot be made to bind a child process here";
    const auto read_only = [](const std::string& name, fs::perms perms) {
        return [name, perms](const RowFolder& dir) { fs::permissions(dir.expand(name), perms); };
    };
    // Read and execute without write: files inside can still be reached and read, but none can be
    // created or removed. The store file stays writable itself, yet SQLite cannot make its journal
    // beside it.
    const fs::perms kReadOnlyFolder = fs::perms::owner_read | fs::perms::owner_exec |
                                      fs::perms::group_read | fs::perms::group_exec |
                                      fs::perms::others_read | fs::perms::others_exec;
    // The other way round: the folder stays writable and only the store file refuses changes.
    const fs::perms kReadOnlyFile =
        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    const std::string kUnwritable = "cannot be written";
    // The third row points at a folder that does not exist yet inside one that takes no new
    // entries, so making it is what fails. The profile compared before and after is then the
    // untouched one in the default place.
    std::vector<Row> rows = {
        {"read-only profile folder",
         read_only("{dir}/profile", kReadOnlyFolder),
         {},
         {},
         1,
         {"{dir}/profile/prefs.sqlite3 cannot be written", "another profile folder"}},
        {"read-only profile file",
         read_only("{dir}/profile/prefs.sqlite3", kReadOnlyFile),
         {},
         {},
         1,
         {"{dir}/profile/prefs.sqlite3 " + kUnwritable, "readonly"}},
        {"new profile in a read-only folder",
         read_only("{dir}", kReadOnlyFolder),
         {},
         {},
         1,
         {"{dir}/fresh", "cannot be made"},
         "{dir}/fresh"},
        {"unreadable secrets file",
         [](const RowFolder& dir) {
             // Written while the file can still be written, and closed to everyone afterwards. The
             // contents are complete, so only the permissions can be what stops the client.
             write_in(dir, "secrets.toml", dev_secrets_where("", ""));
             fs::permissions(dir.path() / "secrets.toml", fs::perms::none);
         },
         {},
         {{"IRONMERE_SECRETS_FILE", "{dir}/secrets.toml"}},
         1,
         {"the secrets file {dir}/secrets.toml", "cannot be read"}},
    };
    run_rows(rows, true);
}

// The client playing in the lobby on the folder's profile: once it shows the lobby,
// `meanwhile` runs and then `signal` is sent; what it printed until it ended, and its status.
Outcome play_until(const RowFolder& dir, bool honour_permissions, int signal,
                   const std::function<void()>& meanwhile) {
    // The sixty seconds are only an upper bound; the signal is meant to end the session long
    // before.
    test_support::ChildProcess client(test_support::binary_path("src/app/ironmere"),
                                      {"--profile", (dir.path() / "profile").string(), "--scene",
                                       "1", "--seconds", "60", "--lang", "en"},
                                      client_options({}, honour_permissions));
    Outcome out;
    // Waits for the line that announces scene 1, so `meanwhile` acts on a session that has really
    // begun and not on the checks at the start. If the output ends earlier, the failure is
    // recorded and the status stays at -999.
    for (bool playing = false; !playing;) {
        auto line = client.read_line(30s);
        if (!line) {
            ADD_FAILURE() << "the client did not start:\n" << out.output;
            return out;
        }
        out.output += *line + "\n";
        playing = line->starts_with("[scene] 1");
    }
    meanwhile();
    ::kill(client.pid(), signal);
    // Collects the rest, which holds the last saves and the summary, before asking for the exit
    // status.
    while (auto line = client.read_line(30s))
        out.output += *line + "\n";
    out.status = client.wait(30s).value_or(-999);
    return out;
}

// A profile that can no longer be written during play: the session goes on, the failure is
// logged once with its cause, and the summary and the exit status say that progress was
// not saved.
TEST_F(BadInput, AProfileThatBecomesReadOnlyDuringPlayIsReportedAtTheEnd) {
    if (!test_support::permissions_bind_children())
        GTEST_SKIP() << "file permissions cannot be made to bind a child process here";
    RowFolder dir;
    const std::string before = bytes_of(dir.profile());
    const Outcome out = play_until(dir, true, SIGTERM, [&] {
        // Takes away only the write permission and keeps the others, so the profile can still be
        // read for the comparison below. The client passed its checks at the start with a writable
        // folder, so the failure falls within play.
        fs::permissions(dir.path() / "profile",
                        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
    });
    const std::string& output = out.output;
    EXPECT_EQ(out.status, 1) << output;
    std::size_t failures = 0;
    // Searches on from one character past the last hit, so each occurrence counts once and the
    // loop ends at the first search without a result.
    for (auto at = output.find("save failed ("); at != std::string::npos;
         at = output.find("save failed (", at + 1)) {
        ++failures;
    }
    EXPECT_EQ(failures, 1u) << "one line for the failed saves at the end:\n" << output;
    const auto summary = output.find("summary: ");
    ASSERT_NE(summary, std::string::npos) << output;
    // Searched from the summary onward: a message printed earlier in the session would not satisfy
    // this.
    EXPECT_NE(output.find("; progress was not saved: ", summary), std::string::npos) << output;
    EXPECT_EQ(bytes_of(dir.profile()), before);
    EXPECT_EQ(read_profile(dir.profile()), Progress{}) << "what was saved before is intact";
}

// A hang-up ends the client in order: the summary, exit status 0, and the profile saved with
// everything it held.
TEST_F(BadInput, AHangUpEndsTheSessionInOrder) {
    RowFolder dir;
    // The stored values are the same before and after this session, so comparing them could not
    // show whether a save took place. The change counter can, as it moves even when the values do
    // not.
    const std::uint32_t saves_before = change_counter(bytes_of(dir.profile()));
    // Nothing is done to the profile while the client plays; the signal alone ends the session.
    const Outcome out = play_until(dir, false, SIGHUP, [] {});
    const std::string& output = out.output;
    EXPECT_EQ(out.status, 0) << output;
    const auto summary = output.find("summary: ");
    ASSERT_NE(summary, std::string::npos) << output;
    EXPECT_EQ(output.find("not saved", summary), std::string::npos) << output;
    EXPECT_GT(change_counter(bytes_of(dir.profile())), saves_before) << "no save at the end";
    EXPECT_EQ(read_profile(dir.profile()), Progress{});
}

TEST_F(BadInput, HelpListsEverySettingWithWhatItTakes) {
    for (const char* program : {"src/app/ironmere", "servers/battle/ironmere-battle-server"}) {
        SCOPED_TRACE(program);
        const Outcome out = run_program(program, {"--help"}, client_options({}, false));
        EXPECT_EQ(out.status, 0);
        // Goes through the settings table itself, so a setting added there is checked in the help
        // of both programs without a change here. Each needs its name followed by a colon and its
        // accepted values.
        for (const engine::SettingEntry& entry : engine::setting_table()) {
            EXPECT_NE(out.output.find(std::string(entry.name) + ": "), std::string::npos)
                << entry.name;
            EXPECT_NE(out.output.find(engine::accepted_values(entry)), std::string::npos)
                << entry.name;
        }
    }
}

// A port nothing listens on now (the kernel's choice for a socket bound to port 0).
std::uint16_t unused_port() {
    // Port 0 lets the kernel choose, and getsockname() then tells which port it took. The socket
    // is closed before the number is returned, so the port is free but not reserved, and the
    // caller should use it soon.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size);
    ::close(fd);
    // The socket address keeps the port in network byte order.
    return ntohs(a.sin_port);
}

// The stand-in battle server reads the same table: it refuses what the client refuses and
// listens on battle.port.
TEST_F(BadInput, TheBattleServerReadsTheSameSettings) {
    const std::string server = "servers/battle/ironmere-battle-server";
    // Carries no status, unlike the client's rows: the server only has to end with something other
    // than 0.
    struct Case {
        std::vector<std::string> args;
        std::vector<std::pair<std::string, std::string>> environment;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        {{"--set", "battle.port=abc"}, {}, {"battle.port = \"abc\"", "1 to 65535"}},
        {{"--set", "no.such.key=1"}, {}, {"no.such.key", "no such setting"}},
        {{}, {{"IRONMERE_BATTLE_PORT", "70000"}}, {"IRONMERE_BATTLE_PORT", "out of range"}},
        {{}, {{"IRONMERE_BATTLE_PORTT", "1"}}, {"IRONMERE_BATTLE_PORTT", "no such setting"}},
        {{"--seconds", "nan"}, {}, {"--seconds", "finite"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words.front());
        const Outcome out = run_program(server, c.args, client_options(c.environment, false));
        EXPECT_NE(out.status, 0) << out.output;
        for (const auto& w : c.words)
            EXPECT_NE(out.output.find(w), std::string::npos) << out.output;
        // The server announces itself with this text once it listens, so its absence shows that
        // the bad setting stopped it before that.
        EXPECT_EQ(out.output.find("listening on"), std::string::npos);
    }
    const std::string port = std::to_string(unused_port());
    // The port comes through the environment, the same way as in the refused case above. The
    // server ends by itself after twenty seconds, should nothing else stop it.
    test_support::ChildProcess listening(test_support::binary_path(server), {"--seconds", "20"},
                                         client_options({{"IRONMERE_BATTLE_PORT", port}}, false));
    // What follows the prefix on the announced line must be the loopback address with the very
    // port that was asked for, which shows that the setting was used and not just accepted.
    EXPECT_EQ(listening.wait_for_prefix("listening on ", 20s), "127.0.0.1:" + port);
}

}  // namespace
