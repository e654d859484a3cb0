#pragma once
// The stand-in servers' transport: a TCP listener on the loopback address, one connection
// per client, frames reassembled with the servers' own codec. Everything runs on the thread
// that calls run(); the server's own behaviour sits behind ConnectionHandler and writes
// through send().

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace asio {
class io_context;
}

namespace server_wire {

using ConnectionId = std::uint64_t;

// What a server does with its connections. Called on the I/O thread only.
class ConnectionHandler {
  public:
    virtual ~ConnectionHandler() = default;
    // run() is about to serve: the server starts its own timers here.
    virtual void started() {}
    virtual void opened(ConnectionId id) = 0;
    // The whole frames of one read, each as its body (id and fields).
    virtual void received(ConnectionId id,
                          const std::vector<std::vector<std::uint8_t>>& bodies) = 0;
    virtual void closed(ConnectionId id) = 0;
    // The last send() to the connection has been written.
    virtual void sent(ConnectionId /*id*/) {}
    // While false, the connection's next bytes are not read (resume_reading() asks again).
    virtual bool accepts_input(ConnectionId /*id*/) { return true; }
};

struct ListenerOptions {
    std::string name = "server";  // names the server in its lines on stderr
    std::string host = "127.0.0.1";
    std::uint16_t port = 0;        // 0 picks a free port
    double seconds = 0;            // stop after this long (0: run until stopped)
    bool exit_when_empty = false;  // stop when the last client has left
    // A connection that has sent no whole frame this long after it was accepted is closed
    // (0: never).
    double silent_close_after = 0;
    bool verbose = false;  // a line on stderr per connection
};

class Listener {
  public:
    // Binds at once (throws on failure), so port() is known before run().
    Listener(ListenerOptions options, ConnectionHandler& handler);
    ~Listener();
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    std::uint16_t port() const;
    // For the server's own timers and signals.
    asio::io_context& io();
    // Serves until stop(), shutdown(), the time limit or the last client leaving.
    void run();
    // Safe from any thread.
    void stop();

    // I/O thread only.
    void shutdown();
    bool stopping() const;
    // Starts writing the bytes; false (nothing sent) while a write is in flight or the
    // connection is gone.
    bool send(ConnectionId id, std::vector<std::uint8_t> bytes);
    bool busy(ConnectionId id) const;
    void close(ConnectionId id);
    // Reads again if reading had stopped because the handler refused input.
    void resume_reading(ConnectionId id);
    std::vector<ConnectionId> connections() const;
    // A line on stderr when verbose.
    void log(const std::string& line) const;
    // A line on stderr always.
    void warn(const std::string& line) const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The public face every stand-in server shows: the port it bound, run() on the calling
// thread until it stops, and stop() from any thread.
class ServerFace {
  public:
    std::uint16_t port() const { return listener_->port(); }
    void run() { listener_->run(); }
    void stop() { listener_->stop(); }

  protected:
    ServerFace() = default;
    ~ServerFace() = default;
    // Called by the server's constructor once its listener exists.
    void serve_with(Listener& listener) { listener_ = &listener; }

  private:
    Listener* listener_ = nullptr;
};

}  // namespace server_wire
