#pragma once
// The stand-in battle server's transport: a loopback TCP listener on Asio, one connection
// per client, every frame paced per client. Everything runs on the thread that calls run().

#include <cstdint>
#include <memory>
#include <string>

#include "world.hpp"

namespace battle_server {

struct ServerOptions {
    WorldConfig world;
    std::string host = "127.0.0.1";
    std::uint16_t port = 59595;    // 0 picks a free port
    double seconds = 0;            // stop after this long (0: run until stopped)
    bool exit_when_empty = false;  // stop when the last client has left
    double rate = 20;              // frames per second and client at most
    double tick = 0.05;            // world step in seconds
    bool verbose = false;          // a line on stderr per connection
};

class Server {
  public:
    // Binds the listener at once (throws on failure), so port() is known before run().
    explicit Server(ServerOptions options);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    std::uint16_t port() const;
    // Serves until stop(), the time limit, or the last client leaving (as configured).
    void run();
    // Safe from any thread.
    void stop();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace battle_server
