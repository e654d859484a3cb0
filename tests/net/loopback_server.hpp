#pragma once
// A small TCP server on 127.0.0.1 for the network tests: accepts connections, records what
// each sends, sends frames to them on request, and closes its side when a client closes.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace net_test {

// Polls `condition` (running `each_round` between polls, e.g. a frame step) until it holds
// or a generous limit passes; false when it never held.
bool wait_until(const std::function<bool()>& condition,
                const std::function<void()>& each_round = {});

class LoopbackServer {
  public:
    using Bytes = std::vector<std::uint8_t>;

    LoopbackServer();
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    std::uint16_t port() const { return port_; }

    // Connections accepted so far / still open on the server side.
    std::size_t accepted() const;
    std::size_t open_connections() const;

    bool wait_until(const std::function<bool()>& condition) {
        return net_test::wait_until(condition);
    }
    bool wait_for_accepted(std::size_t n) {
        return wait_until([&] { return accepted() >= n; });
    }
    bool wait_for_bytes(std::size_t connection, std::size_t n) {
        return wait_until([&] { return received(connection).size() >= n; });
    }

    Bytes received(std::size_t connection) const;
    // Writes all of `bytes` to the connection (blocking).
    bool send_to(std::size_t connection, const Bytes& bytes);
    // Closes the server's side of a connection.
    void close(std::size_t connection);

  private:
    struct Conn {
        int fd = -1;
        Bytes received;
        bool open = true;
    };
    void run();

    int listen_fd_ = -1;
    int wake_pipe_[2] = {-1, -1};
    std::uint16_t port_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::shared_ptr<Conn>> conns_;
    std::thread thread_;
};

// Open descriptors and resident memory of this process.
std::size_t open_descriptor_count();
std::size_t resident_bytes();

}  // namespace net_test
