#pragma once
// The stand-in rank server's transport: a loopback TCP listener on Asio, one connection per
// client. Everything runs on the thread that calls run(); SQLite is used from that thread
// only.

#include <memory>

#include "servers/rank/service.hpp"
#include "servers/wire/listener.hpp"

namespace rank_server {

// Where it listens (port, time limit, exit when empty, the close of a connection that sends
// no request) and the test hooks of the transport.
struct ServerOptions : server_wire::ListenerOptions {
    ServerOptions() {
        name = "rank-server";
        port = 49496;
        silent_close_after = 10;
    }
    // Hostile mode: replies nobody asked for, per client and second.
    double hostile_rate = 5;
    // SIGTERM and SIGINT stop the server, SIGUSR1 releases held replies (the program; tests
    // running the server in-process call stop() and release_held()).
    bool handle_signals = false;
};

// port(), run() (until stop(), the time limit, a signal or the last client leaving, as set)
// and stop() come from ServerFace.
class Server : public server_wire::ServerFace {
  public:
    // Binds the listener at once (throws on failure), so port() is known before run().
    Server(ServerOptions options, Service& service);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Safe from any thread.
    void release_held();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace rank_server
