// The ironmere-rank-server program: its flags, its clock file, signals, and a database that
// keeps either the old or the new state when the process is killed in the middle of a request.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "loopback_client.hpp"
#include "rank_fixture.hpp"
#include "servers/rank/store.hpp"
#include "support/child_process.hpp"

namespace rs = rank_server;
using rank_tests::Bytes;
using rs::PROTOCOL;
using server_tests::LoopbackClient;
using test_support::ChildProcess;
using namespace std::chrono_literals;

namespace {

// A started server and the port it announced. The port stays 0 when no announcement came in time,
// so each test asserts on it before connecting.
struct Running {
    std::unique_ptr<ChildProcess> process;
    std::uint16_t port = 0;
};

Running run_server(std::vector<std::string> args) {
    // Port 0 lets the system pick a free port, which is then read back from the server's own
    // output, so tests do not collide on a fixed number.
    args.insert(args.begin(), {"--port", "0", "--seconds", "60"});
    Running r;
    r.process = std::make_unique<ChildProcess>(RANK_SERVER_PROGRAM, args);
    if (auto port = r.process->wait_for_prefix("listening on 127.0.0.1:", 20s))
        r.port = static_cast<std::uint16_t>(std::strtoul(port->c_str(), nullptr, 10));
    return r;
}

// Counts the lines written so far. A file that does not exist yet gives 0, because the first
// getline fails on the unopened stream.
std::size_t lines_in(const std::string& path) {
    std::ifstream in(path);
    std::size_t n = 0;
    for (std::string line; std::getline(in, line);)
        ++n;
    return n;
}

// SN 1's account and week 1 as the file holds them: games, weekly games, rating, kills.
std::vector<std::int64_t> account_one(const std::string& db) {
    // The inner join gives no row until both the account and its week 1 entry exist. The result is
    // then an empty vector, which cannot equal the four expected values.
    return rank_tests::sql_row(db,
                               "SELECT a.games, w.games, a.rating, a.kills FROM accounts a"
                               " JOIN weekly w ON w.sn = a.sn WHERE a.sn = 1 AND w.week = 1");
}

std::string integrity(const std::string& db) {
    sqlite3* h = nullptr;
    sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    // This text stays when the open, the prepare or the step fails, so a file that cannot be read
    // never compares equal to "ok".
    std::string verdict = "no answer";
    if (sqlite3_prepare_v2(h, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW) {
        // The text belongs to the statement, so it is copied into the string before the finalize
        // below.
        verdict = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    }
    sqlite3_finalize(st);
    sqlite3_close(h);
    return verdict;
}

// On the wire this is eight bytes: length 6, id 0 and an int32 of 0. On a new database the answer
// carries SN 1, the number the reports below use.
const Bytes kFirstSn = rank_tests::request(PROTOCOL::FIRST_SN_REQ).i32(0).finish();

// One report by SN 1 that the server has taken (the own index asked after it on the same
// connection is answered); the first round also creates the account.
void report_answered(LoopbackClient& c, bool first_round) {
    // An ASSERT leaves only this function, not the calling test, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop there too.
    if (first_round) {
        ASSERT_TRUE(c.send(kFirstSn));
        ASSERT_TRUE(c.read_exact(8, 20s));
    }
    ASSERT_TRUE(c.send(rank_tests::report_request(1, "me", 10, 1)));
    // A report gets no reply of its own. The eight bytes read next are this request's answer:
    // length 6, id 7 and the int32 index.
    ASSERT_TRUE(c.send(rank_tests::sn_request(PROTOCOL::MY_RANK_REQ, 1)));
    ASSERT_TRUE(c.read_exact(8, 20s));
}

}  // namespace

TEST(RankServerProgram, PrintsItsPortRecordsRequestsAndEndsWhenEmpty) {
    rank_tests::TempDir dir;
    auto server = run_server({"--db", dir.file("rank.sqlite"), "--week", "1", "--exit-when-empty",
                              "--record", dir.file("record.txt")});
    ASSERT_NE(server.port, 0);
    {
        // The block's end destroys the client and closes its socket. That leaves the server
        // without clients, so the wait for its exit must come after the block.
        LoopbackClient c(server.port);
        ASSERT_TRUE(c.send(kFirstSn));
        // Length 6, id 0, then SN 1 as the first account of an empty database.
        EXPECT_EQ(c.read_exact(8), (Bytes{0x06, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00}));
    }
    EXPECT_EQ(server.process->wait(20s), 0) << "ends when its last client left";
    std::ifstream in(dir.file("record.txt"));
    const std::string record{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(record, "0 FIRST_SN_REQ zero=0\n");
}

TEST(RankServerProgram, HelpNamesTheClockAndTheTestFlags) {
    ChildProcess help(RANK_SERVER_PROGRAM, {"--help"});
    std::string text;
    // Collects output until read_line returns nothing, so the exit status is asked for only after
    // the text has been read.
    while (auto line = help.read_line(10s))
        text += *line + "\n";
    EXPECT_EQ(help.wait(10s), 0);
    for (const char* word : {"--clock-file", "--week", "--hold", "--script", "--hostile",
                             "--record", "--ban", "--db", "SIGUSR1"}) {
        EXPECT_NE(text.find(word), std::string::npos) << word;
    }
}

// One server and one connection live through all the steps while the test rewrites the clock file,
// so the server has to notice a new week without a restart.
TEST(RankServerProgram, RewardOncePerWeekAsTheClockFileMoves) {
    rank_tests::TempDir dir;
    const std::string clock = dir.file("week");
    rank_tests::write_file(clock, "1\n");
    auto server = run_server({"--db", dir.file("rank.sqlite"), "--clock-file", clock});
    ASSERT_NE(server.port, 0);
    LoopbackClient c(server.port);
    ASSERT_TRUE(c.send(kFirstSn));
    ASSERT_TRUE(c.read_exact(8));
    const Bytes reward = rank_tests::sn_request(PROTOCOL::REWARD_REQ, 1);
    // Length 3, id 5 and the flag byte 0, with no rank or amounts after it.
    const Bytes nothing = {0x03, 0x00, 0x05, 0x00, 0x00};
    // Length 15 covers id 5, the flag 1, rank 1 and two amounts: E8 03 is 0x03E8 = 1000 and 2C 01
    // is 0x012C = 300.
    const Bytes rank_one = {0x0F, 0x00, 0x05, 0x00, 0x01, 0x01, 0x00, 0x00, 0x00,
                            0xE8, 0x03, 0x00, 0x00, 0x2C, 0x01, 0x00, 0x00};  // 1000 exp, 300 gold
    struct Step {
        const char* week;
        bool report;
        Bytes reward;
    };
    // Each reward looks back one week, so the order of the steps matters. The report in week 1
    // earns the reward asked for in week 2. The report sent in the third step belongs to week 2
    // and pays in week 3. Nothing is reported in week 3, so week 4 pays nothing.
    const Step steps[] = {
        {"1", true, nothing},    // the week is still running
        {"2", false, rank_one},  // first of week 1
        {"2", true, nothing},    // once per week
        {"3", false, rank_one},  // again the next week
        {"4", false, nothing},   // no match in week 3
    };
    for (const auto& s : steps) {
        rank_tests::write_file(clock, s.week);
        if (s.report) {
            ASSERT_TRUE(c.send(rank_tests::report_request(1, "me", 50, 2)));
        }
        ASSERT_TRUE(c.send(reward));
        // Only the expected number of bytes is read. Extra bytes of a longer reply would stay in
        // the client's buffer and upset the comparison of the next step.
        EXPECT_EQ(c.read_exact(s.reward.size()), s.reward) << "week " << s.week;
    }
}

TEST(RankServerProgram, BansFromTheFlagAndFromTheDatabase) {
    rank_tests::TempDir dir;
    const std::string db = dir.file("rank.sqlite");
    // Opening the store first creates the tables that the insert below needs, and reset() lets go
    // of it before other connections use the file.
    rs::RankStore::open(db).reset();
    rank_tests::sql(db, "INSERT INTO bans (sn) VALUES (6)");
    auto server = run_server({"--db", db, "--week", "1", "--ban", "5", "--ban", "9"});
    ASSERT_NE(server.port, 0);
    LoopbackClient c(server.port);
    struct Case {
        std::int32_t sn;
        Bytes reply;
    };
    // SNs 5 and 9 come from the repeated flag and 6 from the table. SN 7 is the control: not
    // banned and without an account, it gets index -1. All four share a connection, so a ban reply
    // must not close it.
    const Case cases[] = {
        {5, {0x02, 0x00, 0x09, 0x00}},
        {9, {0x02, 0x00, 0x09, 0x00}},
        {6, {0x02, 0x00, 0x09, 0x00}},
        {7, {0x06, 0x00, 0x07, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const auto& k : cases) {
        ASSERT_TRUE(c.send(rank_tests::sn_request(PROTOCOL::MY_RANK_REQ, k.sn)));
        EXPECT_EQ(c.read_exact(k.reply.size()), k.reply) << k.sn;
    }
}

TEST(RankServerProgram, HeldRepliesLeaveOnSigusr1AndSigtermStopsIt) {
    rank_tests::TempDir dir;
    auto server = run_server({"--db", dir.file("rank.sqlite"), "--week", "1", "--hold", "7"});
    ASSERT_NE(server.port, 0);
    LoopbackClient c(server.port);
    ASSERT_TRUE(c.send(rank_tests::sn_request(PROTOCOL::MY_RANK_REQ, 1)));
    // The reply to id 7 is held, so 300 ms pass in silence. A timed-out read takes nothing from
    // the buffer, which leaves the eight bytes below whole.
    EXPECT_FALSE(c.read_exact(1, 300ms));
    ::kill(server.process->pid(), SIGUSR1);
    EXPECT_EQ(c.read_exact(8), (Bytes{0x06, 0x00, 0x07, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}));
    // An exit status of 0 sets this apart from the SIGKILL tests below, where wait gives -1.
    EXPECT_EQ(server.process->stop(), 0) << "SIGTERM ends it cleanly";
}

TEST(RankServerProgram, ScriptedRepliesFromAFile) {
    rank_tests::TempDir dir;
    // The line starts with the request id, and the hex groups after it are the reply's bytes in
    // wire order. The reply's length is therefore 10: two bytes of id and eight of script. The
    // database is empty, so the SN and value 42 can come only from the script.
    rank_tests::write_file(dir.file("script.txt"), "2 01000000 2A000000\n");
    auto server = run_server(
        {"--db", dir.file("rank.sqlite"), "--week", "1", "--script", dir.file("script.txt")});
    ASSERT_NE(server.port, 0);
    LoopbackClient c(server.port);
    ASSERT_TRUE(c.send(rank_tests::request(PROTOCOL::LOAD_USER_REQ).i32(1).finish()));
    EXPECT_EQ(c.read_exact(12),
              (Bytes{0x0A, 0x00, 0x02, 0x00, 0x01, 0x00, 0x00, 0x00, 0x2A, 0x00, 0x00, 0x00}));
}

TEST(RankServerProgram, RefusesToStartOnBadSettingsAndLeavesADamagedFileAlone) {
    rank_tests::TempDir dir;
    const std::string damaged = dir.file("damaged.sqlite");
    // These 4096 letters are neither a SQLite header nor a number, so the same file serves as the
    // damaged database and as the clock file without a number.
    rank_tests::write_file(damaged, std::string(4096, 'D'));
    const std::string fine = dir.file("fine.sqlite");
    struct Case {
        const char* what;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {"a damaged database", {"--db", damaged}},
        {"a missing clock file", {"--db", fine, "--clock-file", dir.file("no-such-clock")}},
        {"a clock file without a number", {"--db", fine, "--clock-file", damaged}},
        {"a week and a clock file", {"--db", fine, "--week", "1", "--clock-file", damaged}},
        {"a negative week", {"--db", fine, "--week", "-1"}},
        {"SN 0 banned", {"--db", fine, "--ban", "0"}},
        {"a hold of an id past the protocol", {"--db", fine, "--hold", "12"}},
        {"a missing script", {"--db", fine, "--script", dir.file("no-such-script")}},
        {"a port past 65535", {"--db", fine, "--port", "70000"}},
    };
    for (const auto& c : cases) {
        // The program is started directly, because run_server would add its own --port 0 in front
        // of the arguments and wait for an announcement that must not come.
        ChildProcess p(RANK_SERVER_PROGRAM, c.args);
        // A process that prints nothing passes this check through the empty default; the exit
        // status below then has to show the refusal.
        EXPECT_FALSE(p.read_line(10s).value_or("").starts_with("listening")) << c.what;
        const auto status = p.wait(10s);
        ASSERT_TRUE(status) << c.what;
        EXPECT_NE(*status, 0) << c.what;
    }
    std::ifstream in(damaged, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), std::string(4096, 'D'));
}

// Killed while a report waits inside its transaction: the file keeps the state from before it.
TEST(RankServerProgram, KilledInsideATransactionKeepsTheOldState) {
    rank_tests::TempDir dir;
    const std::string db = dir.file("rank.sqlite");
    const std::string record = dir.file("record.txt");
    // A fixed seed gives the same series of delays in every run.
    std::mt19937 rng(7);
    std::int64_t confirmed = 0;
    for (int round = 0; round < 3; ++round) {
        auto server =
            run_server({"--db", db, "--week", "1", "--commit-delay-ms", "400", "--record", record});
        ASSERT_NE(server.port, 0) << round;
        LoopbackClient c(server.port);
        // One report answered for...
        ASSERT_NO_FATAL_FAILURE(report_answered(c, round == 0)) << round;
        ++confirmed;
        // ...and one killed while it waits to commit.
        const std::size_t before = lines_in(record);
        ASSERT_TRUE(c.send(rank_tests::report_request(1, "me", 10, 1)));
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        // The server adds a line to the record when it takes a request, before the commit, so a
        // new line shows that the report has reached the delay.
        while (lines_in(record) == before && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(2ms);
        ASSERT_GT(lines_in(record), before) << "the report was taken";
        // The pause is 0 to 299 ms, shorter than the commit delay of 400 ms, so the kill lands
        // while the transaction is still open.
        std::this_thread::sleep_for(std::chrono::milliseconds(rng() % 300));
        ::kill(server.process->pid(), SIGKILL);
        EXPECT_EQ(server.process->wait(20s), -1);
        EXPECT_EQ(integrity(db), "ok") << round;
        // Every report adds one game, ten rating and one kill. In the second round confirmed is 2
        // and the row must be 2, 2, 20, 2; a killed report that slipped in would make it 3, 3, 30,
        // 3.
        EXPECT_EQ(account_one(db),
                  (std::vector<std::int64_t>{confirmed, confirmed, 10 * confirmed, confirmed}))
            << round;
    }
}

// Killed at random moments under a stream of reports: every match is in both tables or in
// neither, and every answered one is kept.
TEST(RankServerProgram, KilledAtRandomMomentsKeepsWholeRequests) {
    rank_tests::TempDir dir;
    const std::string db = dir.file("rank.sqlite");
    std::mt19937 rng(11);
    std::int64_t confirmed = 0;
    for (int round = 0; round < 5; ++round) {
        auto server = run_server({"--db", db, "--week", "1"});
        ASSERT_NE(server.port, 0) << round;
        LoopbackClient c(server.port);
        ASSERT_NO_FATAL_FAILURE(report_answered(c, round == 0)) << round;
        // The base is read from the file, since an unknown number of the previous round's burst
        // was also committed. With an empty row, at() throws instead of reading past the end.
        confirmed = account_one(db).at(0);
        Bytes burst;
        for (int i = 0; i < 2000; ++i) {
            // Each report takes 32 bytes: length 2, id 2, SN 4, name 2 + 2 and five ints of 4. The
            // burst is thus 64,000 bytes in one send.
            const Bytes r = rank_tests::report_request(1, "me", 10, 1);
            burst.insert(burst.end(), r.begin(), r.end());
        }
        ASSERT_TRUE(c.send(burst));
        // Waits 2 to 41 ms, so the kill can fall at different points of the burst.
        std::this_thread::sleep_for(std::chrono::milliseconds(2 + rng() % 40));
        ::kill(server.process->pid(), SIGKILL);
        EXPECT_EQ(server.process->wait(20s), -1);
        ASSERT_EQ(integrity(db), "ok") << round;
        const auto row = account_one(db);
        // Stops here if the row is missing, since the checks below index it directly.
        ASSERT_EQ(row.size(), 4u);
        // Only a lower bound holds: any number of the 2000 burst reports may have been committed
        // before the kill.
        EXPECT_GE(row[0], confirmed) << "answered reports are kept";
        EXPECT_EQ(row[1], row[0]) << "account and week moved together";
        EXPECT_EQ(row[2], 10 * row[0]);
        EXPECT_EQ(row[3], row[0]);
    }
}
