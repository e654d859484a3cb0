#pragma once
// Where the battle goes when it ends without the result screen: back to the start routing.

#include "engine/connection.hpp"

namespace battle {

// The lobby's build index.
inline constexpr int kLobbyScene = 1;

// The start routing, which opens the lobby for a player past the tutorial; its owner
// connects it for as long as it lives.
engine::Slot<void()>& lobby_route();

// Leaves the battle through the start routing, or, while nothing is connected to it, for
// the lobby directly.
void return_to_start();

}  // namespace battle
