// The servers' shared loopback transport with a handler of the test's own: reading stops
// while the handler refuses input and goes on when it is resumed.

#include <gtest/gtest.h>

#include <asio.hpp>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "loopback_client.hpp"
#include "servers/wire/frame.hpp"
#include "servers/wire/listener.hpp"

using server_tests::LoopbackClient;
using namespace std::chrono_literals;

namespace {

// Takes frames while `open` is set; counts what it was handed.
class GateHandler : public server_wire::ConnectionHandler {
  public:
    void opened(server_wire::ConnectionId id) override { last_id = id; }
    void received(server_wire::ConnectionId,
                  const std::vector<std::vector<std::uint8_t>>& bodies) override {
        frames += static_cast<int>(bodies.size());
        open = false;
    }
    void closed(server_wire::ConnectionId) override { ++closes; }
    bool accepts_input(server_wire::ConnectionId) override { return open; }

    std::atomic<bool> open{true};
    std::atomic<int> frames{0};
    std::atomic<int> closes{0};
    std::atomic<server_wire::ConnectionId> last_id{0};
};

template <class Pred>
bool eventually(Pred pred) {
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

server_wire::ListenerOptions options() {
    server_wire::ListenerOptions o;
    o.seconds = 60;  // a safety net: the listener never outlives a broken test for long
    return o;
}

}  // namespace

TEST(WireListener, ReadsNothingWhileTheHandlerRefusesInput) {
    GateHandler handler;
    server_wire::Listener listener(options(), handler);
    std::thread io([&] { listener.run(); });
    LoopbackClient c(listener.port());
    const auto frame = server_wire::FrameWriter(7).i32(1).finish();
    ASSERT_TRUE(c.send(frame));
    ASSERT_TRUE(eventually([&] { return handler.frames == 1; }));
    ASSERT_TRUE(c.send(frame));
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(handler.frames, 1) << "the second frame waits in the socket";
    asio::post(listener.io(), [&] {
        handler.open = true;
        listener.resume_reading(handler.last_id);
    });
    EXPECT_TRUE(eventually([&] { return handler.frames == 2; }));
    listener.stop();
    io.join();
    EXPECT_EQ(handler.closes, 1) << "stopping closes the connection";
}
