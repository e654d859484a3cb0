// The connection over real sockets on 127.0.0.1: connect, frames both ways, both kinds of
// close, a refused connect, and the runtime's ordered shutdown.

#include <gtest/gtest.h>

#include <asio/ip/tcp.hpp>

#include <atomic>
#include <barrier>
#include <memory>
#include <thread>
#include <vector>

#include "engine/log.hpp"
#include "frames.hpp"
#include "loopback_server.hpp"
#include "net/connector.hpp"
#include "net/event_manager.hpp"
#include "net/io_runtime.hpp"
#include "net/packet.hpp"
#include "net/remote_server_peer.hpp"

using KestrelClient::CKestrelEventManager;
using KestrelClient::CRemoteServerPeer;
using KestrelClient::NETWORK_EVENT;
using net_test::frame;
using net_test::LoopbackServer;
using Bytes = std::vector<std::uint8_t>;

namespace {

// The client side without a scene: a connector whose callback attaches a peer that queues
// into an event manager, as the client service does.
class LoopbackClient {
  public:
    LoopbackClient() : events(std::make_shared<CKestrelEventManager>()) {}

    // Only starts the connect; the outcome arrives through the callback, so callers wait on the
    // event queue rather than on a return value.
    void connect(std::uint16_t port) {
        Kestrel::CConnector connector(std::make_shared<Kestrel::CNetworkService>());
        connector.add_connected_callback([this](const std::shared_ptr<Kestrel::CUserToken>& token) {
            auto p = CRemoteServerPeer::create(token);
            p->set_eventmanager(events);
            // The peer is published before the connected event is queued, so a test that has
            // dequeued the event finds a peer in current_peer(). Swapping the two lines would let
            // it see null.
            std::atomic_store(&peer, p);
            events->enqueue_network_event(NETWORK_EVENT::connected);
        });
        connector.connect(asio::ip::tcp::endpoint(asio::ip::make_address_v4("127.0.0.1"), port),
                          asio::ip::tcp::v4());
    }

    std::shared_ptr<CRemoteServerPeer> current_peer() { return std::atomic_load(&peer); }

    // Waits for the next event (generous limit); `end` when none came.
    NETWORK_EVENT next_event() {
        if (!net_test::wait_until([&] { return events->has_event(); }))
            return NETWORK_EVENT::end;
        return events->dequeue_network_event();
    }
    // Collects across polls, because messages can arrive one at a time. On a timeout it returns
    // what came so far, so callers check the size before indexing; it may also return more than n.
    std::vector<Kestrel::ReceivedPacket> wait_packets(std::size_t n) {
        std::vector<Kestrel::ReceivedPacket> out;
        net_test::wait_until([&] {
            while (events->has_message())
                out.push_back(events->dequeue_network_message());
            return out.size() >= n;
        });
        return out;
    }
    // Connects to `server` and waits until both sides know of the connection.
    void connect_to(LoopbackServer& server) {
        connect(server.port());
        // The two waits cover different sides: the event says the client has its peer, while the
        // accept count says the server's list has an entry 0 to send to or close. The ASSERT
        // macros return from this helper only, not from the calling test.
        ASSERT_EQ(next_event(), NETWORK_EVENT::connected);
        ASSERT_TRUE(server.wait_for_accepted(1));
    }

    // Shared with the peers that queue into it, so the manager lives as long as the last holder.
    std::shared_ptr<CKestrelEventManager> events;
    std::shared_ptr<CRemoteServerPeer> peer;
};

class NetLoopback : public ::testing::Test {
  protected:
    void SetUp() override {
        // The journal is shared by the process; clearing it lets a test count lines exactly.
        engine::journal().clear();
        Kestrel::CPacketBufferManager::initialize(512);
    }
    // Also runs after the test that shuts the runtime down itself, so a second shutdown has to be
    // accepted.
    void TearDown() override { Kestrel::IoRuntime::shutdown(); }
};

TEST_F(NetLoopback, FramesBothWaysThenTheServerCloses) {
    LoopbackServer server;
    LoopbackClient client;
    client.connect_to(server);

    // Client to server: three packets leave in order, framed.
    for (std::int32_t v : {1, 2, 3}) {
        auto p = Kestrel::CPacket::create(4114);
        p->push(v);
        client.current_peer()->send(*p);
        Kestrel::CPacket::destroy(std::move(p));
    }
    // Built with frame() rather than taken from the sent packets, which checks that send wrote the
    // size header. Each frame is 8 bytes: 2 of size, 2 of id and 4 of value, so 24 bytes are
    // awaited.
    const Bytes expected = [] {
        Bytes b;
        for (std::int32_t v : {1, 2, 3}) {
            Bytes f = frame(4114, v);
            b.insert(b.end(), f.begin(), f.end());
        }
        return b;
    }();
    ASSERT_TRUE(server.wait_for_bytes(0, expected.size()));
    EXPECT_EQ(server.received(0), expected);

    // Server to client: two frames in one write, then one split across two writes.
    Bytes two = frame(7, 70);
    const Bytes second = frame(8, 80);
    two.insert(two.end(), second.begin(), second.end());
    const Bytes third = frame(9, 90);
    ASSERT_TRUE(server.send_to(0, two));
    // Three bytes are the size header and half of the protocol id, so the receiver must keep a
    // partial frame until the rest comes. The pause makes it likely that the two parts arrive in
    // separate receives.
    ASSERT_TRUE(server.send_to(0, Bytes(third.begin(), third.begin() + 3)));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(server.send_to(0, Bytes(third.begin() + 3, third.end())));
    auto packets = client.wait_packets(3);
    ASSERT_EQ(packets.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        // Position 2 is just past the size header, so the first pop reads the id. The loop expects
        // 7/70, 8/80 and 9/90 in the order they were written.
        EXPECT_EQ(packets[i]->position(), 2);
        EXPECT_EQ(packets[i]->pop_protocol_id(), static_cast<std::int16_t>(7 + i));
        EXPECT_EQ(packets[i]->pop_int32(), static_cast<std::int32_t>(70 + 10 * i));
        EXPECT_EQ(packets[i]->owner().lock(), client.current_peer());
    }

    server.close(0);
    EXPECT_EQ(client.next_event(), NETWORK_EVENT::disconnected);
    EXPECT_TRUE(client.current_peer()->token()->removed());
    EXPECT_THROW(client.current_peer()->send(*Kestrel::CPacket::create(1)),
                 Kestrel::ConnectionClosed);
    // Leaves time for a second disconnected event to show up before its absence is checked.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(client.events->has_event()) << "one disconnected per connection";
}

TEST_F(NetLoopback, ClientDisconnectClosesTheSocketAndRemovesOnce) {
    LoopbackServer server;
    LoopbackClient client;
    client.connect_to(server);
    client.current_peer()->token()->disconnect();
    EXPECT_EQ(client.next_event(), NETWORK_EVENT::disconnected);
    // connect_to has already seen the accept, so a count of zero means the connection was closed,
    // not that it never arrived.
    EXPECT_TRUE(server.wait_until([&] { return server.open_connections() == 0; }))
        << "the server saw the close";
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(client.events->has_event());
}

TEST_F(NetLoopback, ARefusedConnectWritesOneLineAndCallsNothing) {
    std::uint16_t port = 0;
    {
        // Leaving the scope closes the listening socket, so the connect below reaches a port with
        // no listener and is refused.
        LoopbackServer closed_soon;  // a port that was just free
        port = closed_soon.port();
    }
    LoopbackClient client;
    client.connect(port);
    const std::string line = "Failed to connect. ConnectionRefused";
    // The result is not checked here: if the line never comes, the count below is 0 and fails.
    net_test::wait_until(
        [&] { return engine::journal().contains(engine::JournalKind::console, line); });
    EXPECT_EQ(engine::journal().count(engine::JournalKind::console, line), 1u);
    EXPECT_EQ(client.current_peer(), nullptr);
    EXPECT_FALSE(client.events->has_event());
}

TEST_F(NetLoopback, ShutdownDisconnectsStopsAndReleasesEverySocket) {
    // Measured before the client first uses the runtime, so descriptors opened for its own work
    // must be gone by the end as well as the sockets.
    const std::size_t descriptors_before = net_test::open_descriptor_count();
    {
        LoopbackServer server;
        LoopbackClient client;
        client.connect_to(server);
        EXPECT_EQ(Kestrel::IoRuntime::instance().live_connections(), 1u);
        // Shut down while the connection is still live, so the shutdown itself has to disconnect
        // it and queue the event read below.
        Kestrel::IoRuntime::shutdown();
        EXPECT_FALSE(Kestrel::IoRuntime::running());
        EXPECT_TRUE(server.wait_until([&] { return server.open_connections() == 0; }));
        // The peer still holds its connection; using it now fails without touching the
        // freed context.
        EXPECT_EQ(client.next_event(), NETWORK_EVENT::disconnected);
        auto p = Kestrel::CPacket::create(1);
        EXPECT_THROW(client.current_peer()->send(*p), Kestrel::ConnectionClosed);
    }
    EXPECT_EQ(net_test::open_descriptor_count(), descriptors_before);
}

TEST_F(NetLoopback, ThePoolServesSeveralThreads) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([] {
            for (int i = 0; i < 2000; ++i) {
                auto p = Kestrel::CPacket::create(static_cast<std::int16_t>(i));
                p->push(std::int32_t{i});
                Kestrel::CPacket::destroy(std::move(p));
            }
        });
    }
    for (auto& t : threads)
        t.join();
    // At most four packets are out at once, one per thread, so 512 never run out. A different
    // count would mean a lost or doubled packet.
    EXPECT_EQ(Kestrel::CPacketBufferManager::count(), 512u);
}

TEST_F(NetLoopback, ThePoolGrowsWhileSeveralThreadsHoldPackets) {
    // Together the threads hold more packets than the pool has, so it runs empty and
    // grows while the others take and return packets. Each packet must be held by one
    // thread only: a packet handed out twice shows as fields overwritten by another thread.
    constexpr int kThreads = 4;
    // 4 threads times 300 packets is 1200, more than twice the 512 the pool starts with.
    constexpr int kHeld = 300;
    // Counted here and checked once after the joins, so the workers need no test assertions of
    // their own.
    std::atomic<int> mismatches{0};
    std::barrier all_held(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &mismatches, &all_held] {
            for (int round = 0; round < 20; ++round) {
                std::vector<Kestrel::PooledPacket> held;
                for (int i = 0; i < kHeld; ++i) {
                    held.push_back(Kestrel::CPacket::create(static_cast<std::int16_t>(t)));
                    held.back()->push(std::int32_t{i});
                }
                // No thread starts checking or returning until each has filled its 300 packets,
                // which forces 1200 to be out at the same moment. Without the barrier the threads
                // could run one after another and never empty the pool.
                all_held.arrive_and_wait();
                for (int i = 0; i < kHeld; ++i) {
                    Kestrel::CPacket copy;
                    // Reading from a copy leaves the held packet's cursor alone. The copied cursor
                    // stands at the end of the frame, so it is put back to 2, where the id starts.
                    held[static_cast<std::size_t>(i)]->copy_frame_to(copy);
                    copy.overwrite({}, 2);
                    if (copy.pop_protocol_id() != t || copy.pop_int32() != i)
                        ++mismatches;
                }
                for (Kestrel::PooledPacket& p : held)
                    Kestrel::CPacket::destroy(std::move(p));
            }
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(mismatches.load(), 0);
    // With growth in steps of 512, the smallest count that passes both checks is 1536, which is
    // 512 times 3.
    const std::size_t count = Kestrel::CPacketBufferManager::count();
    EXPECT_GE(count, std::size_t{kThreads * kHeld}) << "the pool grew to what was held at once";
    EXPECT_EQ(count % 512, 0u) << "every packet came back; the pool grows by its capacity";
}

}  // namespace
