#pragma once
// A battle server for the benchmarks that measure a battle scene: on the loopback address, on
// a thread of its own, it answers what the battle session waits for (the version verdict 1,
// the room join with a given SN) and reads and drops everything else, so that the session
// stays in its battle for as long as the benchmark runs and no unit comes from it.

#include <cstdint>
#include <map>
#include <thread>
#include <vector>

#include "servers/wire/frame.hpp"
#include "servers/wire/listener.hpp"

namespace ironmere_bench {

class QuietBattleServer : private server_wire::ConnectionHandler {
  public:
    explicit QuietBattleServer(std::int32_t own_sn)
        : own_sn_(own_sn), listener_(options(), *this), thread_([this] { listener_.run(); }) {}
    ~QuietBattleServer() override {
        listener_.stop();
        thread_.join();
    }
    QuietBattleServer(const QuietBattleServer&) = delete;
    QuietBattleServer& operator=(const QuietBattleServer&) = delete;

    std::uint16_t port() const { return listener_.port(); }

  private:
    static constexpr std::int16_t kVersion = 18;
    static constexpr std::int16_t kRoomConnect = 4109;
    static constexpr std::int16_t kRoomConnectOk = 4110;

    static server_wire::ListenerOptions options() {
        server_wire::ListenerOptions o;
        o.name = "bench-battle-server";
        return o;
    }

    void opened(server_wire::ConnectionId) override {}
    void received(server_wire::ConnectionId id,
                  const std::vector<std::vector<std::uint8_t>>& bodies) override {
        for (const std::vector<std::uint8_t>& body : bodies) {
            server_wire::FrameReader in(body);
            const auto message = in.i16();
            std::vector<std::uint8_t> reply;
            if (message == kVersion)
                reply = server_wire::FrameWriter(kVersion).u8(1).finish();
            else if (message == kRoomConnect)
                reply = server_wire::FrameWriter(kRoomConnectOk).i32(own_sn_).finish();
            pending_[id].insert(pending_[id].end(), reply.begin(), reply.end());
        }
        flush(id);
    }
    void closed(server_wire::ConnectionId id) override { pending_.erase(id); }
    void sent(server_wire::ConnectionId id) override { flush(id); }

    void flush(server_wire::ConnectionId id) {
        auto it = pending_.find(id);
        if (it == pending_.end() || it->second.empty() || listener_.busy(id))
            return;
        listener_.send(id, std::move(it->second));
        it->second.clear();
    }

    const std::int32_t own_sn_;
    std::map<server_wire::ConnectionId, std::vector<std::uint8_t>> pending_;
    server_wire::Listener listener_;
    std::thread thread_;
};

}  // namespace ironmere_bench
