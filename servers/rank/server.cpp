#include "rank/server.hpp"

#include <fmt/format.h>

#include <array>
#include <asio.hpp>
#include <csignal>
#include <exception>
#include <map>
#include <vector>

#include "wire/frame.hpp"

namespace rank_server {

using asio::ip::tcp;

struct Server::Impl {
    struct Connection {
        ClientId id = 0;
        tcp::socket socket;
        asio::steady_timer first_request;
        // Small on purpose: one read hands the service a bounded number of requests.
        std::array<std::uint8_t, 1024> read_buf{};
        server_wire::StreamAssembler assembler;
        std::vector<std::uint8_t> writing;
        bool busy = false;
        bool reading = false;
        bool closed = false;
        explicit Connection(asio::io_context& io) : socket(io), first_request(io) {}
    };
    using ConnPtr = std::shared_ptr<Connection>;

    ServerOptions opt;
    Service& service;
    asio::io_context io;
    tcp::acceptor acceptor;
    asio::steady_timer limit_timer, hostile_timer;
    asio::signal_set signals;
    std::map<ClientId, ConnPtr> conns;
    ClientId next_id = 1;
    bool had_client = false;
    bool stopping = false;
    std::uint16_t bound_port = 0;

    Impl(ServerOptions o, Service& s)
        : opt(std::move(o)), service(s), acceptor(io), limit_timer(io), hostile_timer(io),
          signals(io) {
        tcp::endpoint ep(asio::ip::make_address(opt.host), opt.port);
        acceptor.open(ep.protocol());
        acceptor.set_option(tcp::acceptor::reuse_address(true));
        acceptor.bind(ep);
        acceptor.listen();
        bound_port = acceptor.local_endpoint().port();
        // Taken over before the program announces its port, so that no early signal finds
        // the default action in place.
        if (opt.handle_signals) {
            signals.add(SIGTERM);
            signals.add(SIGINT);
            signals.add(SIGUSR1);
        }
    }

    static asio::steady_timer::duration after(double seconds) {
        return std::chrono::duration_cast<asio::steady_timer::duration>(
            std::chrono::duration<double>(seconds));
    }

    void log(const std::string& line) const {
        if (opt.verbose)
            fmt::print(stderr, "rank-server: {}\n", line);
    }

    void start() {
        accept();
        if (opt.seconds > 0) {
            limit_timer.expires_after(after(opt.seconds));
            limit_timer.async_wait([this](const asio::error_code& ec) {
                if (!ec)
                    shutdown();
            });
        }
        if (service.hostile() && opt.hostile_rate > 0)
            schedule_hostile();
        if (opt.handle_signals)
            wait_signal();
    }

    void wait_signal() {
        signals.async_wait([this](const asio::error_code& ec, int sig) {
            if (ec || stopping)
                return;
            if (sig != SIGUSR1) {
                shutdown();
                return;
            }
            release_held();
            wait_signal();
        });
    }

    void accept() {
        auto conn = std::make_shared<Connection>(io);
        acceptor.async_accept(conn->socket, [this, conn](const asio::error_code& ec) {
            if (stopping)
                return;
            try {
                if (!ec)
                    open(conn);
            } catch (const std::exception& e) {
                fmt::print(stderr, "rank-server: accept failed: {}\n", e.what());
            }
            accept();
        });
    }

    void open(const ConnPtr& conn) {
        conn->id = next_id++;
        asio::error_code ignore;
        conn->socket.set_option(tcp::no_delay(true), ignore);
        conns[conn->id] = conn;
        had_client = true;
        service.connect(conn->id);
        log(fmt::format("client {} connected", conn->id));
        conn->first_request.expires_after(after(opt.first_request_timeout));
        conn->first_request.async_wait([this, conn](const asio::error_code& ec) {
            if (ec || conn->closed || service.has_spoken(conn->id))
                return;
            log(fmt::format("client {} sent nothing in {} s", conn->id,
                            opt.first_request_timeout));
            close(conn);
        });
        read(conn);
    }

    void read(const ConnPtr& conn) {
        conn->reading = true;
        conn->socket.async_read_some(
            asio::buffer(conn->read_buf), [this, conn](const asio::error_code& ec, std::size_t n) {
                conn->reading = false;
                if (conn->closed)
                    return;
                if (ec) {
                    close(conn);
                    return;
                }
                try {
                    received(conn, n);
                } catch (const std::exception& e) {
                    fmt::print(stderr, "rank-server: client {}: {}\n", conn->id, e.what());
                    close(conn);
                }
            });
    }

    void received(const ConnPtr& conn, std::size_t n) {
        std::vector<std::vector<std::uint8_t>> bodies;
        conn->assembler.feed(std::span(conn->read_buf.data(), n), bodies);
        for (const auto& body : bodies)
            service.receive(conn->id, body);
        if (conn->assembler.broken()) {
            fmt::print(stderr, "rank-server: client {}: a frame length outside 2 to 1022\n",
                       conn->id);
            close(conn);
            return;
        }
        flush(conn);
        if (!conn->closed && service.accepts_input(conn->id))
            read(conn);
    }

    void flush(const ConnPtr& conn) {
        if (conn->busy || conn->closed)
            return;
        conn->writing.clear();
        if (!service.take_output(conn->id, conn->writing)) {
            if (service.close_requested(conn->id))
                close(conn);
            return;
        }
        conn->busy = true;
        asio::async_write(conn->socket, asio::buffer(conn->writing),
                          [this, conn](const asio::error_code& ec, std::size_t) {
                              conn->busy = false;
                              if (conn->closed)
                                  return;
                              if (ec) {
                                  close(conn);
                                  return;
                              }
                              flush(conn);
                              // A full outbox stopped the reading; room again lets it go on.
                              if (!conn->closed && !conn->reading && !conn->busy &&
                                  service.accepts_input(conn->id)) {
                                  read(conn);
                              }
                          });
    }

    void flush_all() {
        std::vector<ConnPtr> snapshot;
        for (auto& [id, c] : conns)
            snapshot.push_back(c);
        for (auto& c : snapshot)
            flush(c);
    }

    void close(const ConnPtr& conn) {
        if (conn->closed)
            return;
        conn->closed = true;
        asio::error_code ignore;
        conn->first_request.cancel();
        conn->socket.shutdown(tcp::socket::shutdown_both, ignore);
        conn->socket.close(ignore);
        service.disconnect(conn->id);
        conns.erase(conn->id);
        log(fmt::format("client {} left", conn->id));
        if (opt.exit_when_empty && had_client && conns.empty())
            shutdown();
    }

    void schedule_hostile() {
        hostile_timer.expires_after(after(1.0 / opt.hostile_rate));
        hostile_timer.async_wait([this](const asio::error_code& ec) {
            if (ec || stopping)
                return;
            service.hostile_tick();
            flush_all();
            schedule_hostile();
        });
    }

    void release_held() {
        service.release_held();
        flush_all();
    }

    void shutdown() {
        if (stopping)
            return;
        stopping = true;
        asio::error_code ignore;
        acceptor.close(ignore);
        limit_timer.cancel();
        hostile_timer.cancel();
        signals.cancel(ignore);
        auto snapshot = conns;
        for (auto& [id, c] : snapshot)
            close(c);
        io.stop();
    }
};

Server::Server(ServerOptions options, Service& service)
    : impl_(std::make_unique<Impl>(std::move(options), service)) {}

Server::~Server() = default;

std::uint16_t Server::port() const {
    return impl_->bound_port;
}

void Server::run() {
    impl_->start();
    impl_->io.run();
}

void Server::stop() {
    asio::post(impl_->io, [impl = impl_.get()] { impl->shutdown(); });
}

void Server::release_held() {
    asio::post(impl_->io, [impl = impl_.get()] { impl->release_held(); });
}

}  // namespace rank_server
