#pragma once
// A second server session of the lobby that never connects: it prepares a connection manager
// when enabled and closes it when disabled; its messages are read by id and ignored. Nothing
// in the game calls enter(), NextLevel() or FILE_SEND_REG_SEND(). Main thread only.

#include <cstdint>

#include "engine/object.hpp"
#include "engine/ref.hpp"
#include "engine/routine.hpp"
#include "net/network_manager.hpp"
#include "net/packet.hpp"
#include "rank/after_connect.hpp"

namespace rank {

class CSaveServerNet : public engine::Component {
  public:
    using USER_STATE = UserState;

    void on_enable() override;
    void on_disable() override;

    void enter();
    void on_connected();
    // Its messages change nothing.
    void on_recv(Kestrel::CPacket& /*msg*/) {}
    // Loads the lobby scene.
    void NextLevel();
    void FILE_SEND_REG_SEND() {}

    USER_STATE user_state() const { return session_state_.state; }
    Kestrel::CNetworkManager* network_manager() const { return network_manager_.get(); }

  private:
    engine::Ref<Kestrel::CNetworkManager> network_manager_;
    SessionState session_state_;
};

}  // namespace rank
