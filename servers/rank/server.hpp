#pragma once
// The stand-in rank server's transport: a loopback TCP listener on Asio, one connection per
// client. Everything runs on the thread that calls run(); SQLite is used from that thread
// only.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "rank/service.hpp"

namespace rank_server {

struct ServerOptions {
    std::string host = "127.0.0.1";
    std::uint16_t port = 49496;  // 0 picks a free port
    double seconds = 0;          // stop after this long (0: run until stopped)
    bool exit_when_empty = false;
    // A connection that has sent no request this long after it was accepted is closed.
    double first_request_timeout = 10;
    // Hostile mode: replies nobody asked for, per client and second.
    double hostile_rate = 5;
    // SIGTERM and SIGINT stop the server, SIGUSR1 releases held replies (the program; tests
    // running the server in-process call stop() and release_held()).
    bool handle_signals = false;
    bool verbose = false;  // a line on stderr per connection
};

class Server {
  public:
    // Binds the listener at once (throws on failure), so port() is known before run().
    Server(ServerOptions options, Service& service);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    std::uint16_t port() const;
    // Serves until stop(), the time limit, a signal or the last client leaving (as set).
    void run();
    // Safe from any thread.
    void stop();
    void release_held();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace rank_server
