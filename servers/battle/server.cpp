#include "server.hpp"

#include <array>
#include <chrono>
#include <exception>
#include <map>
#include <vector>

#include <fmt/format.h>
#include <asio.hpp>

#include "frame.hpp"

namespace battle_server {

using asio::ip::tcp;

namespace {

std::chrono::steady_clock::duration seconds_to_duration(double s) {
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(s));
}

}  // namespace

struct Server::Impl {
    struct Connection {
        ClientId id = 0;
        tcp::socket socket;
        std::array<std::uint8_t, 4096> read_buf{};
        StreamAssembler assembler;
        Frame writing;
        bool busy = false;
        bool closed = false;
        explicit Connection(asio::io_context& io) : socket(io) {}
    };

    ServerOptions opt;
    asio::io_context io;
    tcp::acceptor acceptor;
    asio::steady_timer pace_timer, tick_timer, limit_timer;
    World world;
    std::map<ClientId, std::shared_ptr<Connection>> conns;
    ClientId next_id = 1;
    bool had_client = false;
    bool stopping = false;
    std::uint16_t bound_port = 0;
    std::chrono::steady_clock::time_point last_tick;

    explicit Impl(ServerOptions o)
        : opt(std::move(o)),
          acceptor(io),
          pace_timer(io),
          tick_timer(io),
          limit_timer(io),
          world(opt.world) {
        tcp::endpoint ep(asio::ip::make_address(opt.host), opt.port);
        acceptor.open(ep.protocol());
        acceptor.set_option(tcp::acceptor::reuse_address(true));
        acceptor.bind(ep);
        acceptor.listen();
        bound_port = acceptor.local_endpoint().port();
    }

    void log(const std::string& line) {
        if (opt.verbose)
            fmt::print(stderr, "battle-server: {}\n", line);
    }

    void start() {
        accept();
        last_tick = std::chrono::steady_clock::now();
        schedule_tick();
        schedule_pace();
        if (opt.seconds > 0) {
            limit_timer.expires_after(seconds_to_duration(opt.seconds));
            limit_timer.async_wait([this](const asio::error_code& ec) {
                if (!ec)
                    shutdown();
            });
        }
    }

    void accept() {
        auto conn = std::make_shared<Connection>(io);
        acceptor.async_accept(conn->socket, [this, conn](const asio::error_code& ec) {
            try {
                if (stopping)
                    return;
                if (!ec) {
                    conn->id = next_id++;
                    asio::error_code ignore;
                    conn->socket.set_option(tcp::no_delay(true), ignore);
                    conns[conn->id] = conn;
                    had_client = true;
                    world.connect(conn->id);
                    log(fmt::format("client {} connected", conn->id));
                    read(conn);
                }
                accept();
            } catch (const std::exception& e) {
                log(fmt::format("accept failed: {}", e.what()));
            }
        });
    }

    void read(const std::shared_ptr<Connection>& conn) {
        conn->socket.async_read_some(
            asio::buffer(conn->read_buf), [this, conn](const asio::error_code& ec, std::size_t n) {
                try {
                    if (conn->closed)
                        return;
                    if (ec) {
                        close(conn);
                        return;
                    }
                    std::vector<Frame> bodies;
                    conn->assembler.feed(std::span(conn->read_buf.data(), n), bodies);
                    for (const auto& body : bodies)
                        world.receive(conn->id, body);
                    if (conn->assembler.broken()) {
                        log(fmt::format("client {} sent a broken frame", conn->id));
                        close(conn);
                        return;
                    }
                    read(conn);
                } catch (const std::exception& e) {
                    log(fmt::format("read failed: {}", e.what()));
                    close(conn);
                }
            });
    }

    void close(const std::shared_ptr<Connection>& conn) {
        if (conn->closed)
            return;
        conn->closed = true;
        asio::error_code ignore;
        conn->socket.shutdown(tcp::socket::shutdown_both, ignore);
        conn->socket.close(ignore);
        world.disconnect(conn->id);
        conns.erase(conn->id);
        log(fmt::format("client {} left", conn->id));
        if (opt.exit_when_empty && had_client && conns.empty())
            shutdown();
    }

    void schedule_tick() {
        tick_timer.expires_after(seconds_to_duration(opt.tick));
        tick_timer.async_wait([this](const asio::error_code& ec) {
            if (ec || stopping)
                return;
            auto now = std::chrono::steady_clock::now();
            world.advance(std::chrono::duration<double>(now - last_tick).count());
            last_tick = now;
            schedule_tick();
        });
    }

    void schedule_pace() {
        double rate = opt.rate > 0 ? opt.rate : 20;
        pace_timer.expires_after(seconds_to_duration(1.0 / rate));
        pace_timer.async_wait([this](const asio::error_code& ec) {
            if (ec || stopping)
                return;
            std::vector<std::shared_ptr<Connection>> snapshot;
            for (auto& [id, c] : conns)
                snapshot.push_back(c);
            for (auto& c : snapshot)
                pace(c);
            schedule_pace();
        });
    }

    void pace(const std::shared_ptr<Connection>& conn) {
        if (conn->busy || conn->closed)
            return;
        if (world.close_requested(conn->id)) {
            close(conn);
            return;
        }
        if (!world.next_frame(conn->id, conn->writing))
            return;
        conn->busy = true;
        asio::async_write(conn->socket, asio::buffer(conn->writing),
                          [this, conn](const asio::error_code& ec, std::size_t) {
                              conn->busy = false;
                              if (ec && !conn->closed)
                                  close(conn);
                          });
    }

    void shutdown() {
        if (stopping)
            return;
        stopping = true;
        asio::error_code ignore;
        acceptor.close(ignore);
        pace_timer.cancel();
        tick_timer.cancel();
        limit_timer.cancel();
        auto snapshot = conns;
        for (auto& [id, c] : snapshot)
            close(c);
        io.stop();
    }
};

Server::Server(ServerOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}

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

}  // namespace battle_server
