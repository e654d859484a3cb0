#include "server.hpp"

#include <fmt/format.h>

#include <asio.hpp>
#include <chrono>
#include <string>
#include <vector>

#include "frame.hpp"

#include "servers/wire/listener.hpp"

namespace battle_server {

namespace {

std::chrono::steady_clock::duration seconds_to_duration(double s) {
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(s));
}

}  // namespace

// The world steps on its own timer; every client gets at most one write per pace tick,
// holding as many of its waiting frames as the write's byte bound takes.
struct Server::Impl : server_wire::ConnectionHandler {
    ServerOptions opt;
    World world;
    server_wire::Listener listener;
    asio::steady_timer pace_timer, tick_timer;
    std::chrono::steady_clock::time_point last_tick;

    explicit Impl(ServerOptions o)
        : opt(std::move(o)),
          world(opt.world),
          listener(opt, *this),
          pace_timer(listener.io()),
          tick_timer(listener.io()) {}

    void opened(ClientId id) override { world.connect(id); }

    void received(ClientId id, const std::vector<std::vector<std::uint8_t>>& bodies) override {
        for (const auto& body : bodies)
            world.receive(id, body);
    }

    void closed(ClientId id) override { world.disconnect(id); }

    void started() override {
        last_tick = std::chrono::steady_clock::now();
        schedule_tick();
        schedule_pace();
    }

    void schedule_tick() {
        tick_timer.expires_after(seconds_to_duration(opt.tick));
        tick_timer.async_wait([this](const asio::error_code& ec) {
            if (ec || listener.stopping())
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
            if (ec || listener.stopping())
                return;
            for (auto id : listener.connections())
                pace(id);
            schedule_pace();
        });
    }

    void pace(ClientId id) {
        if (const std::string why = world.drop_reason(id); !why.empty()) {
            listener.warn(fmt::format("client {} dropped: {}", id, why));
            listener.close(id);
            return;
        }
        if (listener.busy(id))
            return;  // the last write is still on its way: nothing more piles up in flight
        if (world.close_requested(id)) {
            listener.close(id);
            return;
        }
        std::vector<std::uint8_t> out;
        Frame frame;
        while (out.size() + kMaxFrame <= opt.write_bytes && !world.close_requested(id) &&
               world.next_frame(id, frame)) {
            out.insert(out.end(), frame.begin(), frame.end());
        }
        if (!out.empty())
            listener.send(id, std::move(out));
    }
};

Server::Server(ServerOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {
    serve_with(impl_->listener);
}

Server::~Server() = default;

}  // namespace battle_server
