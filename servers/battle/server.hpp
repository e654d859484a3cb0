#pragma once
// The stand-in battle server's transport: a loopback TCP listener on Asio, one connection
// per client, one write per client and pace tick. Everything runs on the thread that calls run().

#include <cstddef>
#include <memory>

#include "servers/wire/listener.hpp"
#include "world.hpp"

namespace battle_server {

// Where it listens (port, time limit, exit when empty) and how the world runs.
struct ServerOptions : server_wire::ListenerOptions {
    ServerOptions() {
        name = "battle-server";
        port = 59595;
    }
    WorldConfig world;
    double rate = 20;    // writes per second and client at most
    double tick = 0.05;  // world step in seconds
    // One write carries the client's waiting frames up to this many bytes.
    std::size_t write_bytes = 16 * 1024;
};

// port(), run() (until stop(), the time limit or the last client leaving, as configured) and
// stop() come from ServerFace.
class Server : public server_wire::ServerFace {
  public:
    // Binds the listener at once (throws on failure), so port() is known before run().
    explicit Server(ServerOptions options);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace battle_server
