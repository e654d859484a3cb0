#pragma once
// Test support: a loopback listener standing in for the battle server. It accepts one
// connection and cuts the frames that arrive with the stand-in server's own codec (not the
// client's), so a test sees exactly the bytes the client put on the wire.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/runtime.hpp"
#include "engine/settings.hpp"
#include "net/network_manager.hpp"
#include "servers/battle/frame.hpp"

// A loopback listener that accepts one connection and cuts frames out of what arrives.
class FrameSink {
  public:
    FrameSink() {
        listen_fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(listen_fd_, 1);
        socklen_t len = sizeof addr;
        ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
    }
    ~FrameSink() {
        if (conn_fd_ >= 0)
            ::close(conn_fd_);
        if (listen_fd_ >= 0)
            ::close(listen_fd_);
    }
    std::uint16_t port() const { return port_; }

    // A connection manager on a new object, connected to this sink through the battle
    // settings (the runtime is stepped until the connection is made); nullptr on failure.
    Kestrel::CNetworkManager* connect_manager() {
        engine::settings().set_override("battle.port", std::to_string(port_));
        engine::Object* obj = engine::create_object("battle session");
        auto* manager = obj->add_component<Kestrel::CNetworkManager>();
        manager->connect(0);
        for (int i = 0; i < 2000 && !(try_accept() && manager->is_connected()); ++i) {
            engine::runtime().step(0.016f);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return manager->is_connected() ? manager : nullptr;
    }

    bool try_accept() {
        if (conn_fd_ >= 0)
            return true;
        pollfd p{listen_fd_, POLLIN, 0};
        if (::poll(&p, 1, 0) <= 0)
            return false;
        conn_fd_ = ::accept(listen_fd_, nullptr, nullptr);
        return conn_fd_ >= 0;
    }

    // The next whole frame (length included), waiting up to ~10 s.
    std::optional<std::vector<std::uint8_t>> next_frame() {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (bodies_.empty() && std::chrono::steady_clock::now() < deadline) {
            pollfd p{conn_fd_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0)
                continue;
            std::uint8_t buf[4096];
            ssize_t n = ::recv(conn_fd_, buf, sizeof buf, 0);
            if (n <= 0)
                break;
            assembler_.feed(std::span(buf, static_cast<std::size_t>(n)), bodies_);
        }
        if (bodies_.empty())
            return std::nullopt;
        std::vector<std::uint8_t> body = std::move(bodies_.front());
        bodies_.erase(bodies_.begin());
        std::vector<std::uint8_t> frame = {static_cast<std::uint8_t>(body.size() & 0xFF),
                                           static_cast<std::uint8_t>(body.size() >> 8)};
        frame.insert(frame.end(), body.begin(), body.end());
        return frame;
    }

    // True when nothing more arrives within a short wait.
    bool quiet() {
        pollfd p{conn_fd_, POLLIN, 0};
        return bodies_.empty() && ::poll(&p, 1, 200) == 0;
    }

  private:
    int listen_fd_ = -1;
    int conn_fd_ = -1;
    std::uint16_t port_ = 0;
    battle_server::StreamAssembler assembler_;
    std::vector<std::vector<std::uint8_t>> bodies_;
};
