#include "net/asio_transport.hpp"

#include <fmt/format.h>
#include <asio/bind_executor.hpp>
#include <asio/dispatch.hpp>
#include <asio/error.hpp>

#include <exception>

#include "engine/log.hpp"
#include "net/user_token.hpp"

namespace Kestrel {

std::string socket_error_name(const std::error_code& error) {
    namespace ae = asio::error;
    if (error == ae::connection_refused)
        return "ConnectionRefused";
    if (error == ae::timed_out)
        return "TimedOut";
    if (error == ae::host_unreachable)
        return "HostUnreachable";
    if (error == ae::network_unreachable)
        return "NetworkUnreachable";
    if (error == ae::connection_reset)
        return "ConnectionReset";
    if (error == ae::access_denied)
        return "AccessDenied";
    if (error == std::errc::address_not_available)
        return "AddressNotAvailable";
    if (error == ae::operation_aborted)
        return "OperationAborted";
    return "SocketError";
}

namespace {

// Runs one completion of a connection; whatever it raises is logged and ends the
// connection, never the I/O thread.
template <class Fn>
void run_guarded(const std::shared_ptr<CUserToken>& token, Fn&& fn) noexcept {
    try {
        fn();
        return;
    } catch (const std::exception& e) {
        try {
            engine::log_error(fmt::format("network completion failed: {}", e.what()));
        } catch (...) {
        }
    } catch (...) {
        try {
            engine::log_error("network completion failed");
        } catch (...) {
        }
    }
    try {
        token->on_removed();
    } catch (...) {
    }
}

IoResult aborted(IoOperation op) {
    return IoResult{op, 0, make_error_code(asio::error::operation_aborted)};
}

}  // namespace

AsioTransport::AsioTransport(asio::ip::tcp::socket socket, IoRuntime::Strand strand)
    : socket_(std::move(socket)), strand_(std::move(strand)) {}

AsioTransport::~AsioTransport() = default;

void AsioTransport::attach(std::weak_ptr<CUserToken> token) {
    token_ = std::move(token);
}

template <class Fn>
bool AsioTransport::on_strand(Fn&& fn) {
    std::shared_ptr<CUserToken> self = token_.lock();
    // Without a live token the transport is being destroyed, and the socket's destructor
    // closes the socket.
    if (dead_.load(std::memory_order_acquire) || !self)
        return false;
    asio::dispatch(*strand_, [this, self, fn = std::forward<Fn>(fn)] {
        if (!socket_)
            return;
        // Posted from the main thread this runs as a handler of its own: an operation that
        // cannot be started (out of memory) ends the connection, not the I/O thread, and
        // never leaves it waiting for a completion that will not come.
        try {
            fn(*socket_, self);
        } catch (...) {
            try {
                self->on_removed();
            } catch (...) {
            }
        }
    });
    return true;
}

template <class Initiate>
std::optional<IoResult> AsioTransport::start(IoOperation op, Initiate&& initiate) {
    const bool started =
        on_strand([this, op, initiate = std::forward<Initiate>(initiate)](
                      asio::ip::tcp::socket& socket, const std::shared_ptr<CUserToken>& self) {
            initiate(socket, asio::bind_executor(
                                 *strand_, [self, op](const std::error_code& ec, std::size_t n) {
                                     run_guarded(self, [&] {
                                         if (op == IoOperation::receive)
                                             self->receive_completed({op, n, ec});
                                         else
                                             self->send_completed({op, n, ec});
                                     });
                                 }));
        });
    if (!started)
        return aborted(op);
    return std::nullopt;
}

std::optional<IoResult> AsioTransport::start_receive(std::uint8_t* data, std::size_t size) {
    return start(IoOperation::receive, [data, size](asio::ip::tcp::socket& socket, auto handler) {
        socket.async_receive(asio::buffer(data, size), std::move(handler));
    });
}

std::optional<IoResult> AsioTransport::start_send(const std::uint8_t* data, std::size_t size) {
    // write_some, not a composed write: a short send is reported and finished by the
    // connection itself.
    return start(IoOperation::send, [data, size](asio::ip::tcp::socket& socket, auto handler) {
        socket.async_write_some(asio::buffer(data, size), std::move(handler));
    });
}

void AsioTransport::shutdown_send() noexcept {
    try {
        on_strand([](asio::ip::tcp::socket& socket, const std::shared_ptr<CUserToken>&) {
            std::error_code ignored;
            socket.shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
        });
    } catch (...) {
    }
}

void AsioTransport::close() noexcept {
    try {
        on_strand([](asio::ip::tcp::socket& socket, const std::shared_ptr<CUserToken>&) {
            std::error_code ignored;
            socket.close(ignored);
        });
    } catch (...) {
    }
}

void AsioTransport::abandon() noexcept {
    dead_.store(true, std::memory_order_release);
    if (socket_) {
        std::error_code ignored;
        socket_->close(ignored);
        socket_.reset();
    }
    strand_.reset();
}

}  // namespace Kestrel
