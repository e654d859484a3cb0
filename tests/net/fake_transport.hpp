#pragma once
// A scripted socket for connection tests: the test decides when and how each receive and
// send completes, on its own thread, so every interleaving is reproducible.

#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "net/transport.hpp"
#include "net/user_token.hpp"

namespace net_test {

struct FakeSocket {
    std::weak_ptr<Kestrel::CUserToken> token;

    // Receive side: the window of the outstanding receive, if any.
    std::uint8_t* receive_data = nullptr;
    std::size_t receive_size = 0;
    bool receive_pending = false;
    int receives_started = 0;
    // Data returned at once by the next start_receive calls, one chunk per call.
    std::deque<std::vector<std::uint8_t>> immediate_receives;

    // Send side: every start_send, with the bytes it was given.
    struct Send {
        const std::uint8_t* data;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Send> sends;
    bool send_pending = false;
    // When set, start_send finishes at once with this many bytes (capped by the window).
    std::optional<std::size_t> immediate_send_bytes;
    bool throw_on_send = false;
    // Bytes that completions have reported as moved, in wire order.
    std::vector<std::uint8_t> wire;

    int shutdowns = 0;
    int closes = 0;

    std::shared_ptr<Kestrel::CUserToken> lock() const {
        auto t = token.lock();
        if (!t)
            throw std::logic_error("token gone");
        return t;
    }

    // Completes the outstanding receive with `bytes` (which must fit its window).
    void deliver(const std::vector<std::uint8_t>& bytes) {
        if (!receive_pending)
            throw std::logic_error("no receive outstanding");
        if (bytes.size() > receive_size)
            throw std::logic_error("receive larger than the window");
        std::copy(bytes.begin(), bytes.end(), receive_data);
        receive_pending = false;
        lock()->receive_completed({Kestrel::IoOperation::receive, bytes.size(), {}});
    }
    // Ends the outstanding receive as a closed stream (zero bytes) or with an error.
    void end_receive(std::error_code error = {}) {
        if (!receive_pending)
            throw std::logic_error("no receive outstanding");
        receive_pending = false;
        lock()->receive_completed({Kestrel::IoOperation::receive, 0, error});
    }
    // Completes the outstanding send, reporting `bytes` moved (all of it by default).
    void complete_send(std::optional<std::size_t> bytes = std::nullopt,
                       std::error_code error = {}) {
        if (!send_pending)
            throw std::logic_error("no send outstanding");
        const Send& s = sends.back();
        // The socket reads the memory of a send until it completes: it must still hold the
        // bytes it was given.
        if (!std::equal(s.bytes.begin(), s.bytes.end(), s.data))
            throw std::logic_error("send buffer changed in flight");
        const std::size_t n = std::min(bytes.value_or(s.bytes.size()), s.bytes.size());
        if (!error)
            wire.insert(wire.end(), s.bytes.begin(),
                        s.bytes.begin() + static_cast<std::ptrdiff_t>(n));
        send_pending = false;
        lock()->send_completed({Kestrel::IoOperation::send, error ? 0 : n, error});
    }
};

class FakeTransport final : public Kestrel::ITransport {
  public:
    explicit FakeTransport(std::shared_ptr<FakeSocket> socket) : socket_(std::move(socket)) {}

    void attach(std::weak_ptr<Kestrel::CUserToken> token) override {
        socket_->token = std::move(token);
    }

    std::optional<Kestrel::IoResult> start_receive(std::uint8_t* data, std::size_t size) override {
        FakeSocket& s = *socket_;
        ++s.receives_started;
        if (!s.immediate_receives.empty()) {
            std::vector<std::uint8_t> chunk = std::move(s.immediate_receives.front());
            s.immediate_receives.pop_front();
            std::copy(chunk.begin(), chunk.end(), data);
            return Kestrel::IoResult{Kestrel::IoOperation::receive, chunk.size(), {}};
        }
        if (s.receive_pending)
            throw std::logic_error("two receives outstanding");
        s.receive_data = data;
        s.receive_size = size;
        s.receive_pending = true;
        return std::nullopt;
    }

    std::optional<Kestrel::IoResult> start_send(const std::uint8_t* data,
                                                std::size_t size) override {
        FakeSocket& s = *socket_;
        if (s.throw_on_send)
            throw std::system_error(std::make_error_code(std::errc::bad_file_descriptor));
        if (s.send_pending)
            throw std::logic_error("two sends in flight");
        s.sends.push_back({data, std::vector<std::uint8_t>(data, data + size)});
        if (s.immediate_send_bytes) {
            const std::size_t n = std::min(*s.immediate_send_bytes, size);
            s.wire.insert(s.wire.end(), data, data + n);
            return Kestrel::IoResult{Kestrel::IoOperation::send, n, {}};
        }
        s.send_pending = true;
        return std::nullopt;
    }

    void shutdown_send() noexcept override { ++socket_->shutdowns; }
    void close() noexcept override { ++socket_->closes; }

  private:
    std::shared_ptr<FakeSocket> socket_;
};

// A connection on a scripted socket.
struct FakeConnection {
    std::shared_ptr<FakeSocket> socket = std::make_shared<FakeSocket>();
    std::shared_ptr<Kestrel::CUserToken> token =
        Kestrel::CUserToken::create(std::make_unique<FakeTransport>(socket));
};

}  // namespace net_test
