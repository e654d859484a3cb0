// The client service and the connection manager over real sockets on 127.0.0.1, and a
// reconnect soak that must leave descriptors and memory where they started.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/app.hpp"
#include "engine/log.hpp"
#include "engine/runtime.hpp"
#include "engine/settings.hpp"
#include "engine/testing.hpp"
#include "frames.hpp"
#include "loopback_server.hpp"
#include "net/client_service.hpp"
#include "net/io_runtime.hpp"
#include "net/network_manager.hpp"
#include "sessions.hpp"

using KestrelClient::CKestrelClientService;
using KestrelClient::NETWORK_EVENT;
using net_test::frame;
using net_test::LoopbackServer;
using net_test::TestBattleSession;
using Bytes = std::vector<std::uint8_t>;

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// Steps frames until `condition` holds (generous limit); false when it never did.
bool pump_until(const std::function<bool()>& condition) {
    return net_test::wait_until(condition, [] { engine::testing::step_frames(1); });
}

class NetSessionLoopback : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::testing::reset_engine();
        // The build's settings load once per process; loaded now, they cannot override what a
        // test sets afterwards.
        engine::load_default_settings();
        engine::settings().clear();
    }
    void TearDown() override {
        engine::testing::reset_engine();
        engine::settings().clear();
        Kestrel::IoRuntime::shutdown();
    }

    CKestrelClientService* recorded_service() {
        engine::Object* o = engine::create_object("client");
        CKestrelClientService* s = o->add_component<CKestrelClientService>();
        s->add_message_handler([this](Kestrel::CPacket& p) {
            cursors.push_back(p.position());
            ids.push_back(p.pop_protocol_id());
            values.push_back(p.pop_int32());
        });
        s->add_status_changed_handler([this](NETWORK_EVENT e) { events.push_back(e); });
        return s;
    }

    void use_battle_hosts(const std::vector<std::string>& hosts, std::uint16_t port) {
        std::string list;
        for (const std::string& h : hosts)
            list += (list.empty() ? "\"" : ", \"") + h + "\"";
        engine::settings().load_text("[battle]\nport = " + std::to_string(port) + "\nhosts = [" +
                                     list + "]\n");
    }

    std::vector<std::int32_t> cursors, values;
    std::vector<std::int16_t> ids;
    std::vector<NETWORK_EVENT> events;
};

TEST_F(NetSessionLoopback, AConnectionFromConnectToLoss) {
    LoopbackServer server;
    CKestrelClientService* s = recorded_service();
    EXPECT_FALSE(s->is_connected());
    s->connects("127.0.0.1", server.port());
    ASSERT_TRUE(pump_until([&] { return !events.empty(); }));
    EXPECT_EQ(events.front(), NETWORK_EVENT::connected);
    EXPECT_TRUE(s->is_connected());

    auto p = Kestrel::CPacket::create(18);
    p->push(std::int32_t{4102});
    const std::size_t pool_before = Kestrel::CPacketBufferManager::count();
    EXPECT_TRUE(s->send(std::move(p)));
    EXPECT_EQ(Kestrel::CPacketBufferManager::count(), pool_before + 1)
        << "back in the pool once copied";
    ASSERT_TRUE(server.wait_for_bytes(0, 8));
    EXPECT_EQ(server.received(0), frame(18, 4102));

    Bytes burst = frame(4114, 1);
    for (std::int32_t v : {2, 3}) {
        Bytes f = frame(4114, v);
        burst.insert(burst.end(), f.begin(), f.end());
    }
    ASSERT_TRUE(server.send_to(0, burst));
    ASSERT_TRUE(pump_until([&] { return values.size() == 3; }));
    EXPECT_EQ(values, (std::vector<std::int32_t>{1, 2, 3}));
    EXPECT_EQ(cursors, (std::vector<std::int32_t>{2, 2, 2})) << "the first pop is the protocol id";

    server.close(0);
    ASSERT_TRUE(pump_until([&] { return events.size() == 2; }));
    EXPECT_EQ(events.back(), NETWORK_EVENT::disconnected);
    EXPECT_TRUE(s->is_connected()) << "stays true after the connection ended";

    // The removed connection refuses the packet instead of queueing it.
    int broken = 0;
    const engine::Connection line =
        CKestrelClientService::broken_connection_display().show_message.connect(
            [&](std::string_view) { ++broken; });
    EXPECT_FALSE(s->send(Kestrel::CPacket::create(18)));
    EXPECT_EQ(broken, 1);
}

TEST_F(NetSessionLoopback, ConnectsTwiceReusesTheServiceAndLogsOnce) {
    LoopbackServer server;
    CKestrelClientService* s = recorded_service();
    s->connects("127.0.0.1", server.port());
    const auto* service = s->service().get();
    s->connects("127.0.0.1", server.port());
    EXPECT_EQ(s->service().get(), service);
    EXPECT_EQ(engine::journal().count(engine::JournalKind::log_error, "re connected."), 1u);
    EXPECT_TRUE(server.wait_for_accepted(2)) << "a second connection is started";
    ASSERT_TRUE(pump_until([&] { return events.size() == 2; }));

    // The earlier connection still feeds the same queues: its frames and its loss arrive.
    ASSERT_TRUE(server.send_to(0, frame(4114, 1)));
    ASSERT_TRUE(server.send_to(1, frame(4114, 2)));
    ASSERT_TRUE(pump_until([&] { return values.size() == 2; }));
    std::sort(values.begin(), values.end());
    EXPECT_EQ(values, (std::vector<std::int32_t>{1, 2}));
    server.close(0);
    ASSERT_TRUE(pump_until([&] { return events.size() == 3; }));
    EXPECT_EQ(events.back(), NETWORK_EVENT::disconnected);

    // Destroying the service closes whichever connection is still open.
    engine::destroy(&s->object());
    engine::testing::step_frames(1);
    EXPECT_TRUE(server.wait_until([&] { return server.open_connections() == 0; }));
}

TEST_F(NetSessionLoopback, ADestroyedServiceClosesItsConnectionAndIgnoresLateCompletions) {
    LoopbackServer server;
    CKestrelClientService* s = recorded_service();
    s->connects("127.0.0.1", server.port());
    ASSERT_TRUE(pump_until([&] { return !events.empty(); }));
    ASSERT_TRUE(server.wait_for_accepted(1));

    engine::destroy(&s->object());
    engine::testing::step_frames(1);  // swept: the component's memory is gone
    // Frames arriving now find no event queues; the close reaches the server.
    server.send_to(0, frame(4114, 9));
    EXPECT_TRUE(server.wait_until([&] { return server.open_connections() == 0; }));

    // A connection that completes after its service is gone is closed at once.
    CKestrelClientService* late = recorded_service();
    late->connects("127.0.0.1", server.port());
    engine::destroy(&late->object());
    engine::testing::step_frames(1);
    EXPECT_TRUE(server.wait_for_accepted(2));
    EXPECT_TRUE(server.wait_until([&] { return server.open_connections() == 0; }));
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(NetSessionLoopback, QuittingDisconnects) {
    LoopbackServer server;
    CKestrelClientService* s = recorded_service();
    s->connects("127.0.0.1", server.port());
    ASSERT_TRUE(pump_until([&] { return !events.empty(); }));
    engine::app().quit();
    EXPECT_TRUE(server.wait_until([&] { return server.open_connections() == 0; }));
}

TEST_F(NetSessionLoopback, TheServerIndexPicksTheHost) {
    for (const std::size_t host : {0u, 3u, 5u}) {
        SCOPED_TRACE(host);
        engine::testing::reset_engine();
        engine::settings().clear();
        LoopbackServer server;
        // Only the expected host has an IPv4 address; any other choice connects nowhere.
        std::vector<std::string> hosts(6, "::1");
        hosts[host] = "127.0.0.1";
        use_battle_hosts(hosts, server.port());
        engine::Object* o = engine::create_object("battle");
        auto* session = o->add_component<TestBattleSession>();
        session->manager->connect(static_cast<std::int32_t>(host));
        ASSERT_TRUE(pump_until([&] { return session->connected == 1; }));
        EXPECT_TRUE(session->manager->is_connected());
        EXPECT_TRUE(server.wait_for_accepted(1));  // the accept may land just after the connect

        session->manager->Disconnect();
        ASSERT_TRUE(pump_until([&] { return session->disconnected == 1; }));
        EXPECT_FALSE(session->manager->is_connected()) << "a fresh client service";
    }
}

TEST_F(NetSessionLoopback, ReconnectSoakLeavesDescriptorsAndMemoryWhereTheyStarted) {
    LoopbackServer server;
    use_battle_hosts(std::vector<std::string>(6, "127.0.0.1"), server.port());
    std::size_t cycles_done = 0;
    auto cycle = [&] {
        engine::Object* o = engine::create_object("battle");
        auto* session = o->add_component<TestBattleSession>();
        session->manager->connect(0);
        ASSERT_TRUE(pump_until([&] { return session->connected == 1; }));
        session->manager->Disconnect();
        ASSERT_TRUE(pump_until([&] { return session->disconnected == 1; }));
        engine::destroy(o);
        engine::testing::step_frames(1);
        ++cycles_done;
    };
    for (int i = 0; i < 20; ++i)
        cycle();  // warm-up: threads, pools, allocator arenas
    ASSERT_TRUE(server.wait_until([&] { return server.open_connections() == 0; }));
    const std::size_t descriptors = net_test::open_descriptor_count();
    const std::size_t resident = net_test::resident_bytes();

    for (int i = 0; i < 1000 && !HasFatalFailure(); ++i)
        cycle();
    EXPECT_EQ(cycles_done, 1020u);
    ASSERT_TRUE(server.wait_until([&] { return server.open_connections() == 0; }));
    EXPECT_EQ(server.accepted(), 1020u);
    EXPECT_EQ(net_test::open_descriptor_count(), descriptors);
    if (!kSanitized) {  // sanitizers keep freed memory in quarantine on purpose
        const std::size_t now = net_test::resident_bytes();
        EXPECT_LT(now, resident + 10u * 1024 * 1024) << "resident " << resident << " -> " << now;
    }
}

}  // namespace
