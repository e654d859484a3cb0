#pragma once
// The real socket under a connection: an Asio TCP socket touched only on its own strand.
// Operations started from the main thread are posted to the strand; completions run on an
// I/O thread inside a handler that catches everything (an escaping error would end the
// I/O thread), and a failing handler takes its connection down instead.

#include <asio/ip/tcp.hpp>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "net/io_runtime.hpp"
#include "net/transport.hpp"

namespace Kestrel {

// The socket-error name shown in "Failed to connect. {0}" (ConnectionRefused, TimedOut,
// ... SocketError for the rest).
std::string socket_error_name(const std::error_code& error);

class AsioTransport final : public ITransport {
  public:
    AsioTransport(asio::ip::tcp::socket socket, IoRuntime::Strand strand);
    ~AsioTransport() override;

    void attach(std::weak_ptr<CUserToken> token) override;
    std::optional<IoResult> start_receive(std::uint8_t* data, std::size_t size) override;
    std::optional<IoResult> start_send(const std::uint8_t* data, std::size_t size) override;
    void shutdown_send() noexcept override;
    void close() noexcept override;

    // Once the I/O threads have stopped: closes and releases the socket and the strand so
    // that the context can be freed; every later operation fails at once.
    void abandon() noexcept;

  private:
    // Runs fn(socket, token) on the strand, keeping the token (and so this transport)
    // alive until it ran; false when the transport is dead or being destroyed.
    template <class Fn>
    bool on_strand(Fn&& fn);
    // Begins one asynchronous operation whose completion goes to the token.
    template <class Initiate>
    std::optional<IoResult> start(IoOperation op, Initiate&& initiate);

    std::weak_ptr<CUserToken> token_;
    std::optional<asio::ip::tcp::socket> socket_;
    std::optional<IoRuntime::Strand> strand_;
    std::atomic<bool> dead_{false};
};

}  // namespace Kestrel
