/*
 * Serves TCP clients on one io_context, cutting their bytes into frames and passing these to a
 * ConnectionHandler. Control runs as a chain of completion callbacks: accept() leads to open(),
 * which starts the first read; received() feeds the assembler, calls the handler and, through
 * resume(), starts the next read. Errors, the silence timer, the handler and shutdown() all end a
 * connection through close(). The callbacks share the connection map and flags without a lock, so
 * that state belongs to the thread in run(); stop() posts its work there.
 */
#include "servers/wire/listener.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <asio.hpp>
#include <chrono>
#include <exception>
#include <map>

#include "servers/wire/frame.hpp"

namespace server_wire {

using asio::ip::tcp;

namespace {

// The timer counts whole clock ticks and a double does not convert to them implicitly; the cast
// drops what is below one tick.
asio::steady_timer::duration after(double seconds) {
    return std::chrono::duration_cast<asio::steady_timer::duration>(
        std::chrono::duration<double>(seconds));
}

}  // namespace

struct Listener::Impl {
    // Each pending callback holds a shared pointer to its connection, so the socket and buffers
    // outlive the map entry that close() erases.
    struct Connection {
        ConnectionId id = 0;
        tcp::socket socket;
        asio::steady_timer silence;
        // Small on purpose: one read hands the server a bounded number of frames.
        std::array<std::uint8_t, 1024> read_buf{};
        StreamAssembler assembler;
        // asio::buffer only points at these bytes, so they must stay untouched until the write
        // completes; `busy` guards that.
        std::vector<std::uint8_t> writing;
        // Set by the first whole frame, not the first byte: a client that sent half a frame still
        // counts as silent.
        bool spoke = false;
        bool reading = false;
        bool busy = false;
        bool closed = false;
        explicit Connection(asio::io_context& io) : socket(io), silence(io) {}
    };
    using ConnPtr = std::shared_ptr<Connection>;

    ListenerOptions opt;
    ConnectionHandler& handler;
    // Declared before the acceptor, timers and connections, which are built on it and must be
    // destroyed first.
    asio::io_context io;
    tcp::acceptor acceptor;
    asio::steady_timer limit_timer;
    asio::steady_timer accept_timer;
    static constexpr double kFirstAcceptPause = 0.05;
    static constexpr double kLastAcceptPause = 1.0;
    double accept_pause = kFirstAcceptPause;
    std::map<ConnectionId, ConnPtr> conns;
    // Ids count up and are not reused, so a stale id finds nothing instead of another client.
    ConnectionId next_id = 1;
    bool had_client = false;
    bool stopping = false;
    std::uint16_t bound_port = 0;

    Impl(ListenerOptions o, ConnectionHandler& h)
        : opt(std::move(o)), handler(h), acceptor(io), limit_timer(io), accept_timer(io) {
        tcp::endpoint ep(asio::ip::make_address(opt.host), opt.port);
        acceptor.open(ep.protocol());
        // Has to precede bind() to take effect.
        acceptor.set_option(tcp::acceptor::reuse_address(true));
        acceptor.bind(ep);
        acceptor.listen();
        // With port 0 the system picks the port at bind, so the real one is read back.
        bound_port = acceptor.local_endpoint().port();
    }

    void log(const std::string& line) const {
        if (opt.verbose)
            fmt::print(stderr, "{}: {}\n", opt.name, line);
    }

    void warn(const std::string& line) const { fmt::print(stderr, "{}: {}\n", opt.name, line); }

    void start() {
        // This only queues the accept; its callback waits for io.run(), so started() comes before
        // any opened().
        accept();
        handler.started();
        if (opt.seconds > 0) {
            limit_timer.expires_after(after(opt.seconds));
            limit_timer.async_wait([this](const asio::error_code& ec) {
                if (!ec)
                    shutdown();
            });
        }
    }

    ConnPtr find(ConnectionId id) const {
        auto it = conns.find(id);
        return it == conns.end() ? nullptr : it->second;
    }

    void accept() {
        auto conn = std::make_shared<Connection>(io);
        acceptor.async_accept(conn->socket, [this, conn](const asio::error_code& ec) {
            if (stopping)
                return;
            if (ec) {
                accept_failed(ec.message());
                return;
            }
            // An exception leaving this callback would come out of io.run() and end service for
            // every client.
            try {
                open(conn);
            } catch (const std::exception& e) {
                accept_failed(e.what());
                return;
            }
            accept_pause = kFirstAcceptPause;
            accept();
        });
    }

    // Out of descriptors (or any other failure), accepting again at once fails again at
    // once: wait, longer after each failure in a row, up to a second.
    void accept_failed(const std::string& why) {
        warn(fmt::format("accept failed: {}; accepting again in {:.0f} ms", why,
                         accept_pause * 1000));
        accept_timer.expires_after(after(accept_pause));
        // Doubled after the timer is set, so the logged pause is the one waited: 50, 100, 200,
        // 400, 800, then 1000 ms.
        accept_pause = std::min(accept_pause * 2, kLastAcceptPause);
        accept_timer.async_wait([this](const asio::error_code& ec) {
            if (!ec && !stopping)
                accept();
        });
    }

    void open(const ConnPtr& conn) {
        conn->id = next_id++;
        asio::error_code ignore;
        conn->socket.set_option(tcp::no_delay(true), ignore);
        // Entered before opened() is called, so the handler can already send to or close this id
        // from there.
        conns[conn->id] = conn;
        had_client = true;
        log(fmt::format("client {} connected", conn->id));
        handler.opened(conn->id);
        if (opt.silent_close_after > 0) {
            conn->silence.expires_after(after(opt.silent_close_after));
            conn->silence.async_wait([this, conn](const asio::error_code& ec) {
                // A timer that expired just before its cancel still arrives without an error,
                // hence the check of `closed` too. The first frame does not cancel the timer; it
                // runs out and finds `spoke` set.
                if (ec || conn->closed || conn->spoke)
                    return;
                log(fmt::format("client {} sent nothing in {} s", conn->id,
                                opt.silent_close_after));
                close(conn);
            });
        }
        read(conn);
    }

    void read(const ConnPtr& conn) {
        conn->reading = true;
        conn->socket.async_read_some(asio::buffer(conn->read_buf),
                                     [this, conn](const asio::error_code& ec, std::size_t n) {
                                         // Cleared before received(), or resume() would take the
                                         // read as still pending and start no other.
                                         conn->reading = false;
                                         if (conn->closed)
                                             return;
                                         // The client's orderly end of stream arrives as an error
                                         // too, so a normal leave ends here.
                                         if (ec) {
                                             close(conn);
                                             return;
                                         }
                                         try {
                                             received(conn, n);
                                         } catch (const std::exception& e) {
                                             warn(fmt::format("client {}: {}", conn->id, e.what()));
                                             close(conn);
                                         }
                                     });
    }

    void received(const ConnPtr& conn, std::size_t n) {
        std::vector<std::vector<std::uint8_t>> bodies;
        conn->assembler.feed(std::span(conn->read_buf.data(), n), bodies);
        // Empty when the read ended inside a frame: of a 10-byte frame arriving as 6 and 4 bytes,
        // the first read yields nothing.
        if (!bodies.empty()) {
            conn->spoke = true;
            handler.received(conn->id, bodies);
        }
        // The handler may have closed the connection from within received().
        if (conn->closed)
            return;
        if (conn->assembler.broken()) {
            warn(fmt::format("client {} sent a frame length outside 2 to {}", conn->id, kMaxBody));
            close(conn);
            return;
        }
        resume(conn);
    }

    // While the handler refuses input no read is pending, so unread bytes pile up in the system's
    // buffers and TCP holds the client back.
    void resume(const ConnPtr& conn) {
        if (!conn->closed && !conn->reading && handler.accepts_input(conn->id))
            read(conn);
    }

    // On false the bytes moved into the parameter are lost; a caller that needs them checks busy()
    // first or keeps a copy.
    bool send(const ConnPtr& conn, std::vector<std::uint8_t> bytes) {
        if (conn->busy || conn->closed)
            return false;
        conn->busy = true;
        conn->writing = std::move(bytes);
        asio::async_write(conn->socket, asio::buffer(conn->writing),
                          [this, conn](const asio::error_code& ec, std::size_t) {
                              // Cleared before sent(), so the handler can start its next write
                              // from there.
                              conn->busy = false;
                              if (conn->closed)
                                  return;
                              if (ec) {
                                  close(conn);
                                  return;
                              }
                              handler.sent(conn->id);
                          });
        return true;
    }

    // `conn` must not refer to the map's own entry, which the erase destroys; callers pass their
    // own copy.
    void close(const ConnPtr& conn) {
        if (conn->closed)
            return;
        // Set first, so a close() made from the handler's closed() returns at once.
        conn->closed = true;
        asio::error_code ignore;
        conn->silence.cancel();
        conn->socket.shutdown(tcp::socket::shutdown_both, ignore);
        conn->socket.close(ignore);
        conns.erase(conn->id);
        handler.closed(conn->id);
        log(fmt::format("client {} left", conn->id));
        if (opt.exit_when_empty && had_client && conns.empty())
            shutdown();
    }

    void shutdown() {
        if (stopping)
            return;
        // Set before the connections close, since closing the last one can call shutdown() again.
        stopping = true;
        asio::error_code ignore;
        acceptor.close(ignore);
        limit_timer.cancel();
        accept_timer.cancel();
        // close() erases from `conns`, which would invalidate the loop's iterator, so the loop
        // walks a copy.
        auto snapshot = conns;
        for (auto& [id, c] : snapshot)
            close(c);
        // Makes run() return without running callbacks still queued.
        io.stop();
    }
};

Listener::Listener(ListenerOptions options, ConnectionHandler& handler)
    : impl_(std::make_unique<Impl>(std::move(options), handler)) {}

// Defined here because unique_ptr needs the complete Impl to delete it.
Listener::~Listener() = default;

std::uint16_t Listener::port() const {
    return impl_->bound_port;
}

asio::io_context& Listener::io() {
    return impl_->io;
}

void Listener::run() {
    impl_->start();
    impl_->io.run();
}

void Listener::stop() {
    // The posted call waits in the queue, so a stop() made before run() takes effect once run()
    // serves. It holds a plain pointer, so the Listener must still exist then.
    asio::post(impl_->io, [impl = impl_.get()] { impl->shutdown(); });
}

void Listener::shutdown() {
    impl_->shutdown();
}

bool Listener::stopping() const {
    return impl_->stopping;
}

bool Listener::send(ConnectionId id, std::vector<std::uint8_t> bytes) {
    auto conn = impl_->find(id);
    return conn != nullptr && impl_->send(conn, std::move(bytes));
}

// Also false for an unknown id, so this alone does not promise that send() succeeds.
bool Listener::busy(ConnectionId id) const {
    auto conn = impl_->find(id);
    return conn != nullptr && conn->busy;
}

void Listener::close(ConnectionId id) {
    if (auto conn = impl_->find(id))
        impl_->close(conn);
}

void Listener::resume_reading(ConnectionId id) {
    if (auto conn = impl_->find(id))
        impl_->resume(conn);
}

// A copy in ascending id order, which is the order of acceptance; the caller may close connections
// while walking it.
std::vector<ConnectionId> Listener::connections() const {
    std::vector<ConnectionId> ids;
    for (const auto& [id, c] : impl_->conns)
        ids.push_back(id);
    return ids;
}

void Listener::log(const std::string& line) const {
    impl_->log(line);
}

void Listener::warn(const std::string& line) const {
    impl_->warn(line);
}

}  // namespace server_wire
