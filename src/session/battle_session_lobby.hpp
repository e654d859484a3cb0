#pragma once
// Where the battle goes when it ends without the result screen: back to the start routing.

namespace battle {

// The lobby's build index.
inline constexpr int kLobbyScene = 1;

// Leaves the battle for the start routing, which opens the lobby for a player past the
// tutorial.
void return_to_start();

}  // namespace battle
