// The client service's hand-off to the main thread and its send, and the connection
// manager's routing and rebuild, driven frame by frame with queued events and packets.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log.hpp"
#include "engine/runtime.hpp"
#include "engine/settings.hpp"
#include "engine/testing.hpp"
#include "net/client_service.hpp"
#include "net/io_runtime.hpp"
#include "net/network_manager.hpp"
#include "sessions.hpp"

using KestrelClient::CKestrelClientService;
using KestrelClient::NETWORK_EVENT;
using net_test::RecordingSession;
using net_test::TestBattleSession;
using net_test::TestRankSession;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Feeds hand-made packets and connection events into the queues of a client service, then steps
// engine frames so the service hands them to its callbacks or, through a connection manager, to a
// test session. Nothing moves between queue and callback until a frame is stepped, so each test
// can pin down what one frame delivers. Further tests cover sending without a connection, address
// lookup and the log text. The fixtures reset the engine, the settings and the I/O runtime, which
// are shared by the whole process.
Kestrel::ReceivedPacket received(std::int16_t id) {
    // The frame starts with a two-byte length, low byte first, that does not count itself: 2
    // covers just the id. The id follows in the same byte order, so 41 becomes 02 00 29 00.
    const Bytes frame{0x02, 0x00, static_cast<std::uint8_t>(id & 0xFF),
                      static_cast<std::uint8_t>(id >> 8)};
    return Kestrel::make_received_packet(frame, {});
}

class NetClientTest : public ::testing::Test {
  protected:
    void SetUp() override { engine::testing::reset_engine(); }
    // Engine objects are reset before the I/O runtime is shut down. Some tests take a runtime that
    // is not running as proof that no socket was made, so one left over from an earlier test would
    // spoil them.
    void TearDown() override {
        engine::testing::reset_engine();
        Kestrel::IoRuntime::shutdown();
    }

    // A client service on an object of its own, recording what its callbacks receive.
    CKestrelClientService* service_with_recorder() {
        // The object owns the service, so the returned pointer is borrowed. Both callbacks capture
        // this fixture and must not be called after it is gone; the reset in TearDown comes before
        // that.
        engine::Object* o = engine::create_object("client");
        CKestrelClientService* s = o->add_component<CKestrelClientService>();
        s->add_message_handler([this](Kestrel::CPacket& p) {
            seen.push_back("packet " + std::to_string(p.pop_protocol_id()));
        });
        s->add_status_changed_handler([this](NETWORK_EVENT e) {
            seen.push_back(e == NETWORK_EVENT::connected ? "connected" : "disconnected");
        });
        return s;
    }

    // Both callbacks append to this one list, so it also shows the order of packets and events
    // relative to each other.
    std::vector<std::string> seen;
};

TEST_F(NetClientTest, OnePacketThenOneEventPerFrame) {
    CKestrelClientService* s = service_with_recorder();
    auto& events = *s->event_manager();
    for (std::int16_t id : {1, 2, 3})
        events.enqueue_network_message(received(id));
    // Queued last but delivered in the first frame: events have a queue of their own and do not
    // wait behind the packets. Within a frame the packet comes first.
    events.enqueue_network_event(NETWORK_EVENT::disconnected);

    engine::testing::step_frames(1);
    EXPECT_EQ(seen, (std::vector<std::string>{"packet 1", "disconnected"}));
    engine::testing::step_frames(1);
    EXPECT_EQ(seen.back(), "packet 2");
    engine::testing::step_frames(1);
    EXPECT_EQ(seen.back(), "packet 3");
    engine::testing::step_frames(1);
    // Three packets and one event make four entries; the fourth frame adds none.
    EXPECT_EQ(seen.size(), 4u) << "a frame with nothing queued calls nothing";
}

TEST_F(NetClientTest, TheReceivedQueueHoldsItsBoundAndRefusesWhatComesBeyond) {
    struct Case {
        const char* setting;  // net.max_queued_frames; empty: its default
        std::size_t bound;
    };
    for (const Case c : {Case{"", 4096}, Case{"16", 16}}) {
        SCOPED_TRACE(c.bound);
        engine::testing::reset_engine();
        // Set after the reset and before the service is created, so that the reset cannot drop it
        // and the new queue starts with it.
        if (*c.setting != '\0')
            engine::settings().set_override("net.max_queued_frames", c.setting);
        CKestrelClientService* s = service_with_recorder();
        auto& events = *s->event_manager();
        EXPECT_EQ(events.max_messages(), c.bound);
        for (std::size_t i = 0; i < c.bound; ++i)
            ASSERT_TRUE(events.enqueue_network_message(received(1)));
        // With a bound of 16, sixteen packets are accepted and the seventeenth is refused. One
        // frame takes one out, the next packet fills that place, and the one after it is refused
        // again.
        EXPECT_FALSE(events.enqueue_network_message(received(2)));
        // One taken: one place again.
        engine::testing::step_frames(1);
        EXPECT_TRUE(events.enqueue_network_message(received(3)));
        EXPECT_FALSE(events.enqueue_network_message(received(4)));
    }
}

TEST_F(NetClientTest, AFailingPacketCallbackEndsOnlyThatFrame) {
    engine::Object* o = engine::create_object("client");
    CKestrelClientService* s = o->add_component<CKestrelClientService>();
    int events_seen = 0;
    // The read position is moved to 1023, and a four-byte read from there would end at 1027. This
    // makes the callback fail on demand with an otherwise well-formed packet.
    s->add_message_handler([](Kestrel::CPacket& p) {
        static_cast<void>(p.pop_protocol_id());
        p.overwrite({}, 1023);
        static_cast<void>(p.pop_int32());  // past the end of the buffer
    });
    s->add_status_changed_handler([&](NETWORK_EVENT) { ++events_seen; });
    s->event_manager()->enqueue_network_message(received(5));
    s->event_manager()->enqueue_network_message(received(6));
    // The event waits behind both failures. Frames one and two each end at the packet callback,
    // before the event step; frame three has no packet left and delivers it.
    s->event_manager()->enqueue_network_event(NETWORK_EVENT::connected);

    engine::testing::step_frames(1);
    EXPECT_EQ(events_seen, 0) << "the waiting event passes in a later frame";
    // The failure is caught and logged once within the frame and does not reach the code that
    // steps the engine.
    EXPECT_EQ(engine::journal().count(engine::JournalKind::log_error), 1u);
    engine::testing::step_frames(1);
    EXPECT_EQ(events_seen, 0);
    // A packet whose callback fails has already left the queue. If it stayed, it would fail again
    // in each frame and the event would never get its turn.
    EXPECT_FALSE(s->event_manager()->has_message());
    engine::testing::step_frames(1);
    EXPECT_EQ(events_seen, 1) << "and the service goes on";
}

TEST_F(NetClientTest, QueuedItemsWithoutCallbacksAreDropped) {
    engine::Object* o = engine::create_object("client");
    CKestrelClientService* s = o->add_component<CKestrelClientService>();
    s->event_manager()->enqueue_network_message(received(1));
    s->event_manager()->enqueue_network_event(NETWORK_EVENT::connected);
    // One frame takes one item from each queue even with nobody listening, so a callback added
    // later does not receive old items.
    engine::testing::step_frames(1);
    EXPECT_FALSE(s->event_manager()->has_message());
    EXPECT_FALSE(s->event_manager()->has_event());
}

TEST_F(NetClientTest, SendBeforeConnectFailsAndShowsTheBrokenConnection) {
    CKestrelClientService* s = service_with_recorder();
    // Taken before the packet is created. Creating it draws one buffer from the pool and the
    // failed send does not give it back, which accounts for the difference of one.
    const std::size_t pool_before = Kestrel::CPacketBufferManager::count();

    // Outside a battle (nothing connected to show it) it only returns false.
    Kestrel::PooledPacket p = Kestrel::CPacket::create(18);
    EXPECT_FALSE(s->send(std::move(p)));
    // Ownership passes to send by the move, and a failure does not hand the packet back. A caller
    // that wants to retry has to build a new one.
    EXPECT_FALSE(p);
    EXPECT_EQ(Kestrel::CPacketBufferManager::count(), pool_before - 1)
        << "a failed packet is discarded, not pooled";

    std::vector<std::string> shown;
    // The display is static and not part of one service, so whatever connects to it hears of
    // failed sends from any service. The callbacks connected here refer to the local list.
    auto& display = CKestrelClientService::broken_connection_display();
    const engine::Connection line =
        display.show_message.connect([&](std::string_view t) { shown.push_back(std::string(t)); });
    const engine::Connection screen =
        display.show_die_screen.connect([&] { shown.push_back("die screen"); });
    EXPECT_FALSE(s->send(Kestrel::CPacket::create(18)));
    // The order matters as well: the message is shown before the die screen.
    EXPECT_EQ(shown, (std::vector<std::string>{"The connection is broken.", "die screen"}));
    EXPECT_FALSE(s->is_connected());
}

TEST_F(NetClientTest, NoIpv4AddressMeansNoAttempt) {
    CKestrelClientService* s = service_with_recorder();
    // A valid IPv6 address is still turned down, because connecting asks for an IPv4 one.
    s->connects("::1", 59595);
    s->connects("", 59595);
    EXPECT_EQ(engine::journal().count(engine::JournalKind::log_error, "re connected."), 1u);
    EXPECT_FALSE(Kestrel::IoRuntime::running()) << "no socket was made";
    // Stepping on shows that the refused attempts queued no event either: the callbacks hear
    // neither a connection nor a disconnection.
    engine::testing::step_frames(2);
    EXPECT_TRUE(seen.empty());
}

TEST_F(NetClientTest, HostLookupKeepsTheLastAddressOfTheFamily) {
    const auto v4a = asio::ip::make_address("10.0.0.1");
    const auto v4b = asio::ip::make_address("10.0.0.2");
    const auto v6 = asio::ip::make_address("fe80::1");
    struct Case {
        std::vector<asio::ip::address> list;
        std::optional<asio::ip::address> v4, v6;
    };
    const std::vector<Case> cases = {
        {{v4a, v4b}, v4b, std::nullopt},  {{v4a, v6, v4b}, v4b, v6},
        {{v4b, v4a, v6}, v4a, v6},        {{v6}, std::nullopt, v6},
        {{}, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        // The flag picks the family: false for IPv4, true for IPv6.
        EXPECT_EQ(CKestrelClientService::last_address(c.list, false), c.v4);
        EXPECT_EQ(CKestrelClientService::last_address(c.list, true), c.v6);
    }
    EXPECT_EQ(CKestrelClientService::GetIPV4("127.0.0.1"), asio::ip::make_address_v4("127.0.0.1"));
    EXPECT_EQ(CKestrelClientService::GetIPV4("::1"), std::nullopt);
    EXPECT_EQ(CKestrelClientService::GetIPV6("::1"), asio::ip::make_address_v6("::1"));
    EXPECT_EQ(CKestrelClientService::GetIPV6("127.0.0.1"), std::nullopt);
    // The length is given explicitly because a view made from the literal alone would stop at the
    // zero byte. A lookup that passed the name on as a C string would ask for "a", a different
    // host; the name must give no address instead.
    EXPECT_EQ(CKestrelClientService::GetIPV4(std::string_view("a\0b", 3)), std::nullopt);
}

// --- the connection manager --------------------------------------------------------------

class NetManagerTest : public NetClientTest {
  protected:
    void SetUp() override {
        NetClientTest::SetUp();
        // The build's settings load once per process; loaded now, they cannot override what a
        // test sets afterwards.
        engine::load_default_settings();
        engine::settings().clear();
    }
    void TearDown() override {
        // Hosts and ports that a test loaded are removed here, so they do not carry over into the
        // next one.
        engine::settings().clear();
        NetClientTest::TearDown();
    }
};

TEST_F(NetManagerTest, ADisconnectReachesTheBattleSessionOnceThenTheServiceIsRebuilt) {
    engine::Object* o = engine::create_object("battle");
    auto* session = o->add_component<TestBattleSession>();
    Kestrel::CNetworkManager* m = session->manager;
    CKestrelClientService* first = m->gameserver.get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Kestrel::CNetworkManager::packet_builders_target().get(), m);

    // Three packets and the disconnect arrive before the next frame.
    for (std::int16_t id : {41, 42, 43})
        first->event_manager()->enqueue_network_message(received(id));
    first->event_manager()->enqueue_network_event(NETWORK_EVENT::disconnected);

    // This single frame delivers packet 41, then the disconnect, and the manager replaces its
    // service. Packets 42 and 43 are still in the old service's queue at that point.
    engine::testing::step_frames(1);
    EXPECT_EQ(session->ids, (std::vector<std::int16_t>{41}));
    EXPECT_EQ(session->disconnected, 1);
    // The manager's handle has to be read again after a disconnect; a pointer kept from before
    // still names the old service.
    CKestrelClientService* second = m->gameserver.get();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first) << "a fresh client service";
    EXPECT_FALSE(m->is_connected());
    // The old service stays on the object as a component, which is why its remaining packets still
    // reach the session in the frames below.
    EXPECT_EQ(o->get_components<CKestrelClientService>().size(), 2u) << "the old one stays";
    EXPECT_EQ(Kestrel::CNetworkManager::packet_builders_target().get(), m);
    m->Disconnect();  // not connected: nothing happens

    engine::testing::step_frames(2);
    EXPECT_EQ(session->ids, (std::vector<std::int16_t>{41, 42, 43}))
        << "old packets still delivered, one per frame";
    EXPECT_EQ(session->disconnected, 1);
}

TEST_F(NetManagerTest, ARankManagerRoutesToTheRankSessionAndStillRebuilds) {
    engine::Object* o = engine::create_object("lobby");
    auto* rank = o->add_component<TestRankSession>();
    Kestrel::CNetworkManager* m = rank->manager;
    // Loaded before connectRankServer, which needs the host. An IPv6 address lets the call run
    // through without opening a socket.
    engine::settings().load_text("[rank]\nhost = \"::1\"\nport = 49496\n");  // no IPv4: no attempt
    m->connectRankServer();
    EXPECT_TRUE(m->SaveServer);
    CKestrelClientService* first = m->gameserver.get();
    first->event_manager()->enqueue_network_event(NETWORK_EVENT::connected);
    engine::testing::step_frames(1);
    EXPECT_EQ(rank->connected, 1);
    first->event_manager()->enqueue_network_event(NETWORK_EVENT::disconnected);
    engine::testing::step_frames(1);
    EXPECT_EQ(rank->disconnected, 0) << "the rank session has no disconnect handling";
    // The rebuild belongs to the manager and does not depend on the session reacting to the
    // disconnect.
    EXPECT_NE(m->gameserver.get(), first);
}

TEST_F(NetManagerTest, EventsGoToTheSessionOfTheManagersKind) {
    engine::Object* o = engine::create_object("both");
    auto* battle = o->add_component<TestBattleSession>();
    auto* rank = o->add_component<TestRankSession>();
    // Both sessions sit on the same object, so finding a session there is not enough: the kind of
    // manager has to decide which one hears the event.
    battle->manager->gameserver->event_manager()->enqueue_network_event(NETWORK_EVENT::connected);
    engine::testing::step_frames(1);
    EXPECT_EQ(battle->connected, 1);
    EXPECT_EQ(rank->connected, 0);
}

TEST_F(NetManagerTest, BuildersSendThroughTheLastManagerWoken) {
    engine::Object* a = engine::create_object("a");
    engine::Object* b = engine::create_object("b");
    Kestrel::CNetworkManager* first = a->add_component<Kestrel::CNetworkManager>();
    Kestrel::CNetworkManager* second = b->add_component<Kestrel::CNetworkManager>();
    EXPECT_EQ(Kestrel::CNetworkManager::packet_builders_target().get(), second);
    EXPECT_NE(first, second);
    // The first manager is still alive, but the target does not fall back to it. Builders have no
    // manager to send through until another one wakes.
    engine::destroy(b);
    EXPECT_FALSE(Kestrel::CNetworkManager::packet_builders_target())
        << "reads empty once destroyed";
}

TEST_F(NetManagerTest, AFailingDispatcherDoesNotStopTheManager) {
    engine::Object* o = engine::create_object("battle");
    auto* session = o->add_component<TestBattleSession>();
    session->fail_on_recv = true;
    auto& events = *session->manager->gameserver->event_manager();
    // A frame whose string count reaches past the buffer.
    const Bytes bad{0x04, 0x00, 0x07, 0x00, 0xFF, 0x7F};
    events.enqueue_network_message(Kestrel::make_received_packet(bad, {}));
    events.enqueue_network_message(received(8));
    engine::testing::step_frames(2);
    EXPECT_EQ(session->ids, (std::vector<std::int16_t>{7, 8}));
}

TEST_F(NetManagerTest, AServerIndexOutsideTheServersConnectsNothing) {
    engine::settings().load_text(
        "[battle]\nport = 59595\nhosts = [\"127.0.0.1\", \"127.0.0.1\", \"127.0.0.1\", "
        "\"127.0.0.1\", \"127.0.0.1\", \"127.0.0.1\"]\n");
    // Six hosts make 0 to 5 the valid indexes; 6 is the first one past the end, and -1 lies before
    // the start.
    for (std::int32_t server : {9, 6, -1}) {
        SCOPED_TRACE(server);
        engine::Object* o = engine::create_object("battle");
        auto* session = o->add_component<TestBattleSession>();
        session->manager->connect(server);
        EXPECT_EQ(session->manager->gameserver->service(), nullptr) << "connects was never called";
    }
    EXPECT_FALSE(Kestrel::IoRuntime::running());
}

TEST_F(NetManagerTest, SendWithoutAServiceFailsLikeABrokenConnection) {
    engine::Object* o = engine::create_object("battle");
    Kestrel::CNetworkManager* m = o->add_component<Kestrel::CNetworkManager>();
    int shown = 0;
    const engine::Connection screen =
        CKestrelClientService::broken_connection_display().show_die_screen.connect(
            [&] { ++shown; });
    EXPECT_FALSE(m->send(Kestrel::CPacket::create(1)));
    // The service is destroyed while its manager lives on. The next send must notice that it is
    // gone and fail as before, showing the die screen a second time.
    engine::destroy(m->gameserver.get());
    EXPECT_FALSE(m->send(Kestrel::CPacket::create(1)));
    EXPECT_EQ(shown, 2);
}

TEST(NetLogManagerTest, WritesTheThreadAndTheText) {
    // This test has no fixture, so it resets the engine itself before it logs.
    engine::testing::reset_engine();
    Kestrel::CLogManager::log("hello");
    const auto lines = engine::journal().texts(engine::JournalKind::log_info);
    ASSERT_FALSE(lines.empty());
    // The number in brackets stands for the calling thread, here the one that runs the test.
    EXPECT_EQ(lines.back(), "[1] hello");
}

}  // namespace
