#include "battle/battle_session_lobby.hpp"

#include "engine/scene.hpp"

namespace battle {

engine::Slot<void()>& lobby_route() {
    static engine::Slot<void()> slot;
    return slot;
}

void return_to_start() {
    if (lobby_route().connected()) {
        lobby_route()();
        return;
    }
    engine::load_scene(kLobbyScene);
}

}  // namespace battle
