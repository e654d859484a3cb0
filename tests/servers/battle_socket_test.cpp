// The stand-in server over a real loopback connection, through the raw-socket test client.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "servers/battle/frame.hpp"
#include "servers/battle/ids.hpp"
#include "servers/battle/server.hpp"
#include "loopback_client.hpp"
#include "support/child_process.hpp"

namespace bs = battle_server;
namespace msg = battle_server::msg;
using Bytes = std::vector<std::uint8_t>;
using server_tests::LoopbackClient;

namespace {

bs::ServerOptions test_options() {
    bs::ServerOptions o;
    o.port = 0;
    o.seconds = 50;  // a safety net: the server never outlives a broken test for long
    o.rate = 50;
    o.world.monsters = 5;
    o.world.resources = 5;
    o.world.countdown_after = -1;
    return o;
}

std::int32_t i32_at(const Bytes& b, std::size_t at) {
    bs::FrameReader r(std::span<const std::uint8_t>(b).subspan(at));
    return r.i32().value_or(-12345);
}

}  // namespace

TEST(BattleServerSocket, AnswersVersionJoinAndUnitInfo) {
    bs::Server server(test_options());
    ASSERT_NE(server.port(), 0);
    std::thread t([&] { server.run(); });

    LoopbackClient c(server.port());
    ASSERT_TRUE(c.connected());
    ASSERT_TRUE(c.send(bs::FrameWriter(msg::PROGRAM_VER).i16(4102).finish()));
    auto verdict = c.wait_for(msg::PROGRAM_VER);
    ASSERT_TRUE(verdict);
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
    ASSERT_EQ(info->size(), 32u);
    EXPECT_EQ(i32_at(*info, 0), sn);
    EXPECT_EQ(i32_at(*info, 4), 1) << "the own unit is a player";

    server.stop();
    t.join();
}

TEST(BattleServerSocket, TwoClientsShareTheRoomAndChat) {
    bs::Server server(test_options());
    std::thread t([&] { server.run(); });
    LoopbackClient a(server.port()), b(server.port());
    std::int32_t sn[2] = {};
    LoopbackClient* cs[2] = {&a, &b};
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
    for (auto* c : cs) {
        auto chat = c->wait_for(msg::CHAT_MSG);
        ASSERT_TRUE(chat);
        bs::FrameReader r(*chat);
        EXPECT_EQ(r.i32(), sn[0]);
        EXPECT_EQ(r.str(), std::string("hello"));
    }
    server.stop();
    t.join();
}

TEST(BattleServerSocket, StopsWhenTheLastClientLeaves) {
    auto o = test_options();
    o.exit_when_empty = true;
    bs::Server server(o);
    std::thread t([&] { server.run(); });
    {
        LoopbackClient c(server.port());
        ASSERT_TRUE(c.send(bs::FrameWriter(msg::PROGRAM_VER).i16(4102).finish()));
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
    ASSERT_TRUE(c.wait_for(msg::PROGRAM_VER));
    // A body length of -1: the server closes the connection instead of reading on.
    ASSERT_TRUE(c.send({0xFF, 0xFF, 0x12, 0x00, 0x06, 0x10}));
    EXPECT_TRUE(c.wait_closed());
    server.stop();
    t.join();
}

TEST(BattleServerProgram, PrintsItsPortHonoursItsOptionsAndStopsWhenEmpty) {
    struct Case {
        const char* what;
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
            EXPECT_EQ(*verdict, Bytes{c.verdict}) << c.what;
            ASSERT_TRUE(client.send(bs::FrameWriter(msg::ROOM_CONNECT).i32(0).finish()));
            EXPECT_TRUE(client.wait_for(c.join_reply)) << c.what;
        }
        EXPECT_EQ(server.wait(std::chrono::seconds(20)), 0)
            << c.what << ": ends when its last client left";
    }
}
