// The stand-in server over a real loopback connection, through the raw-socket test client.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "loopback_client.hpp"
#include "servers/battle/frame.hpp"
#include "servers/battle/ids.hpp"
#include "servers/battle/server.hpp"
#include "support/child_process.hpp"

namespace bs = battle_server;
namespace msg = battle_server::msg;
using Bytes = std::vector<std::uint8_t>;
using server_tests::LoopbackClient;

namespace {

// Checks the battle server through real TCP connections, first inside the test process and then as
// a separate program. The in-process tests build a Server, call run() on a second thread, talk to
// it through LoopbackClient and then wait for that thread, mostly after calling stop(). The
// program tests launch the executable, read its port from what it prints, and judge it by its
// replies, its log lines or its exit status. A client that wants to join first sends PROGRAM_VER
// and waits for the verdict, then sends ROOM_CONNECT and takes its serial number from the answer.
bs::ServerOptions test_options() {
    bs::ServerOptions o;
    // Port 0 lets the system pick a free port, so tests running side by side do not collide. The
    // real number is read back from server.port().
    o.port = 0;
    o.seconds = 50;  // a safety net: the server never outlives a broken test for long
    o.rate = 50;
    o.world.monsters = 5;
    o.world.resources = 5;
    o.world.countdown_after = -1;
    o.world.crowd = 5;  // the players start within sight of each other
    return o;
}

// Reads the integer that starts at byte `at`. With fewer than four bytes left it gives -12345,
// which no test expects, so a short body fails the comparison instead of crashing. `at` must not
// lie past the end of `b`, because subspan() does not check it.
std::int32_t i32_at(const Bytes& b, std::size_t at) {
    bs::FrameReader r(std::span<const std::uint8_t>(b).subspan(at));
    return r.i32().value_or(-12345);
}

}  // namespace

TEST(BattleServerSocket, AnswersVersionJoinAndUnitInfo) {
    bs::Server server(test_options());
    // The port is already known here, before run() has started, so a client can be given it
    // without waiting for the thread.
    ASSERT_NE(server.port(), 0);
    // run() holds its thread until the server ends, and the lambda refers to the local server, so
    // the thread must be joined before the server goes out of scope.
    std::thread t([&] { server.run(); });

    LoopbackClient c(server.port());
    ASSERT_TRUE(c.connected());
    ASSERT_TRUE(c.send(bs::FrameWriter(msg::PROGRAM_VER).i16(4102).finish()));
    auto verdict = c.wait_for(msg::PROGRAM_VER);
    ASSERT_TRUE(verdict);
    // wait_for() hands back the fields without length and id, so the whole verdict is a single
    // byte.
    EXPECT_EQ(*verdict, Bytes{1});

    ASSERT_TRUE(c.send(bs::FrameWriter(msg::ROOM_CONNECT).i32(0).finish()));
    auto ok = c.wait_for(msg::ROOM_CONNECT_OK);
    ASSERT_TRUE(ok);
    ASSERT_EQ(ok->size(), 4u);
    std::int32_t sn = i32_at(*ok, 0);
    EXPECT_GT(sn, 0);

    ASSERT_TRUE(c.send(bs::FrameWriter(msg::USERINFO).i32(sn).finish()));
    auto info = c.wait_for(msg::USERINFO);
    ASSERT_TRUE(info);
    // Eight fields of four bytes each: 8 * 4 = 32. The serial number is at offset 0 and the kind
    // of unit at offset 4.
    ASSERT_EQ(info->size(), 32u);
    EXPECT_EQ(i32_at(*info, 0), sn);
    EXPECT_EQ(i32_at(*info, 4), 1) << "the own unit is a player";

    // stop() must come first: join() waits for run() to return.
    server.stop();
    t.join();
}

TEST(BattleServerSocket, TwoClientsShareTheRoomAndChat) {
    bs::Server server(test_options());
    std::thread t([&] { server.run(); });
    LoopbackClient a(server.port()), b(server.port());
    std::int32_t sn[2] = {};
    LoopbackClient* cs[2] = {&a, &b};
    // Both clients finish joining before anyone speaks. A chat line sent inside this loop could go
    // out before the second client was in the room.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(cs[i]->send(bs::FrameWriter(msg::PROGRAM_VER).i16(4102).finish()));
        ASSERT_TRUE(cs[i]->wait_for(msg::PROGRAM_VER));
        ASSERT_TRUE(cs[i]->send(bs::FrameWriter(msg::ROOM_CONNECT).i32(0).finish()));
        auto ok = cs[i]->wait_for(msg::ROOM_CONNECT_OK);
        ASSERT_TRUE(ok);
        sn[i] = i32_at(*ok, 0);
    }
    EXPECT_NE(sn[0], sn[1]);
    ASSERT_TRUE(a.send(bs::FrameWriter(msg::CHAT_MSG).str("hello").finish()));
    // The sender is in this list too: it gets its own line back, marked with its own serial number
    // like everybody's copy.
    for (auto* c : cs) {
        auto chat = c->wait_for(msg::CHAT_MSG);
        ASSERT_TRUE(chat);
        bs::FrameReader r(*chat);
        // The reader returns an optional, and an empty one is unequal to any number, so a body
        // that is too short fails here without being dereferenced.
        EXPECT_EQ(r.i32(), sn[0]);
        EXPECT_EQ(r.str(), std::string("hello"));
    }
    server.stop();
    t.join();
}

TEST(BattleServerSocket, StopsWhenTheLastClientLeaves) {
    auto o = test_options();
    // With this set, run() returns by itself after the last client has gone, so this test never
    // calls stop().
    o.exit_when_empty = true;
    bs::Server server(o);
    std::thread t([&] { server.run(); });
    {
        LoopbackClient c(server.port());
        ASSERT_TRUE(c.send(bs::FrameWriter(msg::PROGRAM_VER).i16(4102).finish()));
        // The reply proves that the server has taken the connection before the block closes it.
        // The client never joins, so it is the end of a connection, not of a player's unit, that
        // empties the server.
        ASSERT_TRUE(c.wait_for(msg::PROGRAM_VER));
    }
    t.join();  // returns without stop(): the room emptied
    SUCCEED();
}

TEST(BattleServerSocket, DropsAClientThatBreaksTheFraming) {
    bs::Server server(test_options());
    std::thread t([&] { server.run(); });
    LoopbackClient c(server.port());
    ASSERT_TRUE(c.send(bs::FrameWriter(msg::PROGRAM_VER).i16(4102).finish()));
    // A normal exchange first shows that the connection works, so the close that follows can be
    // put down to the bad frame.
    ASSERT_TRUE(c.wait_for(msg::PROGRAM_VER));
    // A body length of -1: the server closes the connection instead of reading on.
    ASSERT_TRUE(c.send({0xFF, 0xFF, 0x12, 0x00, 0x06, 0x10}));
    // This is checked before stop(), while the server is still running, so the close cannot come
    // from its shutdown.
    EXPECT_TRUE(c.wait_closed());
    server.stop();
    t.join();
}

TEST(BattleServerSocket, AWriteCarriesEveryWaitingFrameUpToItsByteBound) {
    // One write a second: a backlog of a few hundred replies still arrives in a few writes,
    // not at one frame a second.
    auto o = test_options();
    o.rate = 1;
    bs::Server server(o);
    std::thread t([&] { server.run(); });
    LoopbackClient c(server.port());
    ASSERT_TRUE(c.send(bs::FrameWriter(msg::PROGRAM_VER).i16(4102).finish()));
    ASSERT_TRUE(c.wait_for(msg::PROGRAM_VER));
    ASSERT_TRUE(c.send(bs::FrameWriter(msg::ROOM_CONNECT).i32(0).finish()));
    auto ok = c.wait_for(msg::ROOM_CONNECT_OK);
    ASSERT_TRUE(ok);
    const std::int32_t sn = i32_at(*ok, 0);
    constexpr int kAsked = 300;
    // The requests are joined into one byte string and sent at once, so the server has to split
    // the stream into frames itself. Each request takes 8 bytes (length 2, id 2, number 4), which
    // makes 2400 bytes for 300.
    Bytes asks;
    for (int i = 0; i < kAsked; ++i) {
        Bytes one = bs::FrameWriter(msg::USERINFO).i32(sn).finish();
        asks.insert(asks.end(), one.begin(), one.end());
    }
    ASSERT_TRUE(c.send(asks));
    int answered = 0;
    // The count is tested first, so the loop does not wait another 20 seconds after the last
    // reply. At one frame a second, 300 replies would need 300 seconds, far past the 50 seconds
    // the server lives, and the count would fall short.
    while (answered < kAsked && c.wait_for(msg::USERINFO, std::chrono::seconds(20)))
        ++answered;
    EXPECT_EQ(answered, kAsked);
    server.stop();
    t.join();
}

namespace {

// Starts the server program with these options (stderr into the same pipe) and gives its
// port, 0 when it did not start.
std::uint16_t start_program(std::unique_ptr<test_support::ChildProcess>& server,
                            const std::string& limits, const std::string& options) {
    // The shell applies the limits to the server alone, then becomes it.
    const std::string command =
        limits + "exec '" BATTLE_SERVER_PROGRAM "' --port 0 --seconds 60 --units 5 --resources 5 " +
        options;
    // Log lines and the port line then arrive through one pipe, which is what lets count_lines()
    // find messages written to stderr.
    test_support::ChildOptions merged;
    merged.merge_stderr = true;
    // The process goes into the caller's pointer before the wait, so the caller owns it even when
    // the port comes back as 0.
    server = std::make_unique<test_support::ChildProcess>(
        "/bin/sh", std::vector<std::string>{"-c", command}, merged);
    auto port_text = server->wait_for_prefix("listening on 127.0.0.1:", std::chrono::seconds(20));
    return port_text ? static_cast<std::uint16_t>(std::strtoul(port_text->c_str(), nullptr, 10))
                     : 0;
}

// The lines the program prints within `window` that hold `needle`.
int count_lines(test_support::ChildProcess& server, const std::string& needle,
                std::chrono::milliseconds window) {
    // The end is fixed once on the steady clock, and each read below gets just the time that is
    // left, so a steady flow of lines cannot stretch the window. Lines without the needle are read
    // and discarded too.
    const auto end = std::chrono::steady_clock::now() + window;
    int n = 0;
    for (auto now = std::chrono::steady_clock::now(); now < end;
         now = std::chrono::steady_clock::now()) {
        auto line =
            server.read_line(std::chrono::duration_cast<std::chrono::milliseconds>(end - now));
        if (line && line->find(needle) != std::string::npos)
            ++n;
    }
    return n;
}

}  // namespace

TEST(BattleServerProgram, ClosesAConnectionThatNeverAsksForTheVersionAndSaysSo) {
    std::unique_ptr<test_support::ChildProcess> server;
    const std::uint16_t port = start_program(server, "", "--hello-timeout 0.5");
    ASSERT_NE(port, 0);
    LoopbackClient silent(port);
    ASSERT_TRUE(silent.connected());
    EXPECT_TRUE(silent.wait_closed());
    // count_lines() uses its full window even after a match, so a message printed twice would be
    // counted twice and fail.
    EXPECT_EQ(count_lines(*server, "sent no version request", std::chrono::milliseconds(500)), 1);
}

TEST(BattleServerProgram, OutOfDescriptorsItWaitsBeforeAcceptingAgainAndRecovers) {
    std::unique_ptr<test_support::ChildProcess> server;
    // The `&&` joins the limit to the exec: if the shell cannot set it, the server is not started
    // and the port is 0.
    const std::uint16_t port = start_program(server, "ulimit -n 16 && ", "");
    ASSERT_NE(port, 0);
    // More connections than the server has descriptors for.
    std::vector<std::unique_ptr<LoopbackClient>> crowd;
    // 24 connections against a limit of 16, part of which the process needs for its standard
    // streams and its listening socket.
    for (int i = 0; i < 24; ++i)
        crowd.push_back(std::make_unique<LoopbackClient>(port));
    // Accepting at once again would fail thousands of times a second, a line each.
    const int failures = count_lines(*server, "accept failed", std::chrono::milliseconds(1500));
    EXPECT_GE(failures, 1);
    // Thirty failures in 1500 ms is one every 50 ms on average, which leaves room for a pause
    // between tries but not for a busy loop.
    EXPECT_LE(failures, 30);
    // Destroying the clients closes their connections and gives the server its descriptors back.
    // This has to happen before the late client can be served.
    crowd.clear();
    LoopbackClient late(port);
    ASSERT_TRUE(late.send(bs::FrameWriter(msg::PROGRAM_VER).i16(4102).finish()));
    EXPECT_TRUE(late.wait_for(msg::PROGRAM_VER)) << "accepting again once descriptors are free";
}

TEST(BattleServerProgram, PrintsItsPortHonoursItsOptionsAndStopsWhenEmpty) {
    struct Case {
        const char* what;
        // Added after the common arguments, so a case lists just what sets it apart.
        std::vector<std::string> options;
        std::uint8_t verdict;
        std::int16_t join_reply;
    };
    const Case cases[] = {
        {"defaults", {}, 1, msg::ROOM_CONNECT_OK},
        {"a configured verdict", {"--verdict", "0"}, 0, msg::ROOM_CONNECT_FAILED},
        {"room-full mode", {"--room-full"}, 1, msg::ROOM_CONNECT_FAILED},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"--port", "0", "--seconds", "30", "--exit-when-empty",
                                         "--seed", "3", "--units",   "500"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        test_support::ChildProcess server(BATTLE_SERVER_PROGRAM, args);
        auto port_text =
            server.wait_for_prefix("listening on 127.0.0.1:", std::chrono::seconds(20));
        ASSERT_TRUE(port_text) << c.what;
        auto port = static_cast<std::uint16_t>(std::strtoul(port_text->c_str(), nullptr, 10));
        ASSERT_NE(port, 0) << c.what;
        {
            LoopbackClient client(port);
            ASSERT_TRUE(client.connected()) << c.what;
            ASSERT_TRUE(client.send(bs::FrameWriter(msg::PROGRAM_VER).i16(4102).finish()));
            auto verdict = client.wait_for(msg::PROGRAM_VER);
            ASSERT_TRUE(verdict) << c.what;
            // The braces build a vector holding this one byte, not a vector of that length.
            EXPECT_EQ(*verdict, Bytes{c.verdict}) << c.what;
            ASSERT_TRUE(client.send(bs::FrameWriter(msg::ROOM_CONNECT).i32(0).finish()));
            EXPECT_TRUE(client.wait_for(c.join_reply)) << c.what;
        }
        // The client was closed at the end of the block above. The wait of 20 seconds is shorter
        // than the 30 given with --seconds, so a server that ignored the empty room would normally
        // still be running.
        EXPECT_EQ(server.wait(std::chrono::seconds(20)), 0)
            << c.what << ": ends when its last client left";
    }
}

TEST(BattleServerProgram, MonsterLevelsOptionSetsTheLevelsAndRefusesABadRange) {
    std::unique_ptr<test_support::ChildProcess> server;
    // The first units are the monsters, numbered from 101.
    const std::uint16_t port = start_program(server, "", "--monster-levels 2 3");
    ASSERT_NE(port, 0);
    LoopbackClient c(port);
    ASSERT_TRUE(c.send(bs::FrameWriter(msg::PROGRAM_VER).i16(4102).finish()));
    ASSERT_TRUE(c.wait_for(msg::PROGRAM_VER));
    ASSERT_TRUE(c.send(bs::FrameWriter(msg::ROOM_CONNECT).i32(0).finish()));
    ASSERT_TRUE(c.wait_for(msg::ROOM_CONNECT_OK));
    std::vector<std::int32_t> levels;
    // start_program() passes --units 5, hence the five numbers 101 to 105.
    for (std::int32_t sn = 101; sn <= 105; ++sn) {
        ASSERT_TRUE(c.send(bs::FrameWriter(msg::USERINFO).i32(sn).finish()));
        auto info = c.wait_for(msg::USERINFO);
        ASSERT_TRUE(info);
        ASSERT_EQ(i32_at(*info, 0), sn);
        ASSERT_EQ(i32_at(*info, 4), 0) << "a monster";
        // The level is the last field, so it is read from the end: offset 28 in a body of 32
        // bytes.
        levels.push_back(i32_at(*info, info->size() - 4));
    }
    // Levels go round the range in order of number: 101 gets 2, 102 gets 3, 103 starts again at 2.
    EXPECT_EQ(levels, (std::vector<std::int32_t>{2, 3, 2, 3, 2}));

    // In turn: lower bound above the upper, below 1, above 15, and a second number left out. The
    // program refuses such ranges, while World, when configured directly, adjusts them.
    for (const char* bad : {"3 1", "0 3", "1 16", "2"}) {
        test_support::ChildOptions merged;
        merged.merge_stderr = true;
        // The range is not quoted, so the shell splits "3 1" into two arguments, as the option
        // expects.
        test_support::ChildProcess refused(
            "/bin/sh",
            {"-c",
             std::string("exec '" BATTLE_SERVER_PROGRAM "' --port 0 --monster-levels ") + bad},
            merged);
        EXPECT_FALSE(refused.wait_for_prefix("listening on", std::chrono::seconds(5))) << bad;
        const std::optional<int> status = refused.wait(std::chrono::seconds(20));
        // An empty status means the program was still running after 20 seconds, which is a failure
        // too: it has to refuse and exit.
        ASSERT_TRUE(status) << bad;
        EXPECT_NE(*status, 0) << bad;
    }
}
