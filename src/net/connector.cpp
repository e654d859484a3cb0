/*
 * Connects one TCP socket on a strand of its own and turns it into a running connection.
 * CConnector::connect copies what the attempt needs into a shared ConnectAttempt and posts its
 * start. The completion then either reports a failure or wraps the socket in a transport and
 * token, registers them, runs the callbacks and begins receiving. The handlers in flight own the
 * attempt, so it lives until the last one is done.
 */
#include "net/connector.hpp"

#include <fmt/format.h>
#include <asio/bind_executor.hpp>
#include <asio/post.hpp>

#include <exception>
#include <optional>

#include "engine/log.hpp"
#include "net/asio_transport.hpp"
#include "net/io_runtime.hpp"

namespace Kestrel {

namespace {

struct ConnectAttempt : std::enable_shared_from_this<ConnectAttempt> {
    ConnectAttempt(IoRuntime& runtime, asio::ip::tcp::endpoint endpoint, asio::ip::tcp family,
                   std::vector<ConnectedHandler> callbacks,
                   std::shared_ptr<CNetworkService> service)
        : runtime(runtime),
          strand(runtime.make_strand()),
          endpoint(std::move(endpoint)),
          family(family),
          callbacks(std::move(callbacks)),
          service(std::move(service)) {}

    // On the strand.
    void start() {
        socket.emplace(runtime.context());
        std::error_code ec;
        socket->open(family, ec);
        if (ec) {
            failed(ec);
            return;
        }
        // The handler's copy of self keeps the socket alive while the connect is pending; the
        // local one ends with this function.
        auto self = shared_from_this();
        socket->async_connect(endpoint,
                              asio::bind_executor(strand, [self](const std::error_code& error) {
                                  self->guarded([&] { self->completed(error); });
                              }));
    }

    void completed(const std::error_code& error) {
        if (error) {
            failed(error);
            return;
        }
        // Frames are small and each one matters now (movement, attacks): no coalescing delay.
        std::error_code ignored;
        // A refusal here costs only latency, so the connection goes on without the option.
        socket->set_option(asio::ip::tcp::no_delay(true), ignored);
        auto transport = std::make_unique<AsioTransport>(std::move(*socket), strand);
        socket.reset();
        // Taken before the transport moves into the token: registration needs the concrete type,
        // and the unique_ptr is empty afterwards.
        AsioTransport* raw = transport.get();
        std::shared_ptr<CUserToken> token = CUserToken::create(std::move(transport));
        runtime.register_connection(token, raw);
        try {
            for (const ConnectedHandler& callback : callbacks) {
                if (callback)
                    callback(token);
            }
        } catch (...) {
            // Nobody can own a connection whose set-up failed: close it.
            token->disconnect();
            // Rethrown so that guarded logs it; begin_receive is skipped.
            throw;
        }
        // Receiving starts only once the owner is attached, so no frame arrives without one.
        CNetworkService::begin_receive(token);
    }

    void failed(const std::error_code& error) {
        if (socket) {
            std::error_code ignored;
            socket->close(ignored);
            socket.reset();
        }
        engine::console_line(fmt::format("Failed to connect. {0}", socket_error_name(error)));
    }

    // Both the posted start and the connect completion run through this, since an exception
    // leaving them would unwind into the I/O thread. Only a std::exception is logged; anything
    // else is dropped silently.
    template <class Fn>
    void guarded(Fn&& fn) noexcept {
        try {
            fn();
        } catch (const std::exception& e) {
            try {
                engine::log_error(fmt::format("network connect failed: {}", e.what()));
            } catch (...) {
            }
        } catch (...) {
        }
    }

    IoRuntime& runtime;
    IoRuntime::Strand strand;
    asio::ip::tcp::endpoint endpoint;
    asio::ip::tcp family;
    std::vector<ConnectedHandler> callbacks;
    std::shared_ptr<CNetworkService> service;
    std::optional<asio::ip::tcp::socket> socket;
};

}  // namespace

CConnector::CConnector(std::shared_ptr<CNetworkService> network_service)
    : network_service_(std::move(network_service)) {}

void CConnector::add_connected_callback(ConnectedHandler handler) {
    connected_callback_.push_back(std::move(handler));
}

void CConnector::connect(const asio::ip::tcp::endpoint& remote_endpoint, const asio::ip::tcp& Fam) {
    IoRuntime& runtime = IoRuntime::instance();
    // The callback list is copied: the CConnector may be destroyed as soon as this returns, and
    // callbacks added later do not reach this attempt.
    auto attempt = std::make_shared<ConnectAttempt>(runtime, remote_endpoint, Fam,
                                                    connected_callback_, network_service_);
    asio::post(attempt->strand, [attempt] { attempt->guarded([&] { attempt->start(); }); });
}

}  // namespace Kestrel
