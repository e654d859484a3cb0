#pragma once
// Small server sessions for the connection manager's tests: they record what reaches them.

#include <cstdint>
#include <vector>

#include "engine/object.hpp"
#include "net/network_manager.hpp"

namespace net_test {

class RecordingSession : public Kestrel::NetParTitle {
  public:
    void on_recv(Kestrel::CPacket& msg) override {
        ids.push_back(msg.pop_protocol_id());
        if (fail_on_recv)
            static_cast<void>(msg.pop_string());  // reads far past a short frame
    }
    void on_connected() override { ++connected; }
    void on_Disconnected() override { ++disconnected; }

    std::vector<std::int16_t> ids;
    int connected = 0;
    int disconnected = 0;
    bool fail_on_recv = false;
};

// A battle session: adds its manager and makes itself the receiver, as the game's do.
class TestBattleSession : public RecordingSession {
  public:
    void awake() override {
        manager = object().add_component<Kestrel::CNetworkManager>();
        manager->message_receiver = this;
    }
    Kestrel::CNetworkManager* manager = nullptr;
};

class TestRankSession : public TestBattleSession {
  public:
    bool serves_rank_server() const override { return true; }
};

}  // namespace net_test
