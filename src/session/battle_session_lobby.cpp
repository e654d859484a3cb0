#include "session/battle_session_lobby.hpp"

#include "engine/scene.hpp"

namespace battle {

void return_to_start() {
    // Until the start routing exists, a return from the battle loads the lobby directly.
    engine::load_scene(kLobbyScene);
}

}  // namespace battle
