#pragma once
// Where a battle goes when it is over: back through the start routing, which lives on a floor
// above the battle and connects this point for as long as it lives.

#include "engine/connection.hpp"

namespace battle {

// The start routing, through which every return from the battle to the lobby goes (the
// session's returns after a lost or refused connection, the result screen's return). The
// battle scenes carry the link that connects it; while nothing is connected a return does
// nothing.
engine::Slot<void()>& lobby_route();

}  // namespace battle
