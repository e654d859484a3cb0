/*
 * Ties a connection manager and a session state to the life of one component. Enabling adds the
 * manager and resets the state, entering with a live connection starts the after-connect routine,
 * and disabling disconnects.
 */
#include "rank/save_server_net.hpp"

#include "engine/scene.hpp"
#include "lobby/load_main.hpp"
#include "rank/after_connect.hpp"

namespace rank {

void CSaveServerNet::on_enable() {
    network_manager_ = object().add_component<Kestrel::CNetworkManager>();
    session_state_.state = USER_STATE::NOT_CONNECTED;
}

void CSaveServerNet::on_disable() {
    if (Kestrel::CNetworkManager* manager = network_manager_.get())
        manager->Disconnect();
}

void CSaveServerNet::enter() {
    // Ends a routine left from an earlier entry before on_connected starts one under the same
    // name.
    stop_routine("after_connected");
    const Kestrel::CNetworkManager* manager = network_manager_.get();
    if (manager != nullptr && manager->is_connected()) {
        on_connected();
        return;
    }
    session_state_.state = USER_STATE::CONNECTED;
}

void CSaveServerNet::on_connected() {
    session_state_.state = USER_STATE::CONNECTED;
    start_routine("after_connected", session_state_.after_connect_step());
}

void CSaveServerNet::NextLevel() {
    engine::load_scene(lobby::kLobbyScene);
}

}  // namespace rank
