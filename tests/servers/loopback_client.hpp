#pragma once
// A raw-socket client for the stand-in servers' tests: it speaks the wire form byte by byte
// through a plain loopback socket, so a server is checked without the client's own message
// package. Its framing is its own few lines: a frame's int16 length, then the body.

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

namespace server_tests {

using Bytes = std::vector<std::uint8_t>;

class LoopbackClient {
  public:
    explicit LoopbackClient(std::uint16_t port);
    ~LoopbackClient();
    LoopbackClient(const LoopbackClient&) = delete;
    LoopbackClient& operator=(const LoopbackClient&) = delete;

    bool connected() const { return connected_; }
    void close();

    // Sends every byte; false when the connection would not take them.
    bool send(const Bytes& bytes);

    // Exactly `n` received bytes, whatever frames they make; empty when fewer arrive within
    // the timeout or the connection closes first.
    std::optional<Bytes> read_exact(std::size_t n,
                                    std::chrono::milliseconds timeout = std::chrono::seconds(20));
    // The next frame's body (id and fields); empty on a timeout, a closed connection or a
    // length outside 2..1022 (then broken() is true).
    std::optional<Bytes> next_body(std::chrono::milliseconds timeout = std::chrono::seconds(20));
    // The fields of the next body with this id; bodies with other ids are skipped.
    std::optional<Bytes> wait_for(std::int16_t id,
                                  std::chrono::milliseconds timeout = std::chrono::seconds(20));
    // True once the peer has closed the connection (within the timeout).
    bool wait_closed(std::chrono::milliseconds timeout = std::chrono::seconds(20));
    bool broken() const { return broken_; }

  private:
    // Reads what arrives within `timeout` into pending_; false on timeout or close.
    bool receive_some(std::chrono::steady_clock::time_point deadline);

    int fd_ = -1;
    bool connected_ = false;
    bool closed_by_peer_ = false;
    bool broken_ = false;
    Bytes pending_;
};

}  // namespace server_tests
