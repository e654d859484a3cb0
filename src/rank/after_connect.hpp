#pragma once
// The connection state the rank sessions share, and their after-connect step: one frame after
// the connection, at the end of a frame, a session still CONNECTED moves on to
// WAITING_MATCHING.

#include <cstdint>

#include "engine/routine.hpp"

namespace rank {

enum class UserState : std::int32_t { NOT_CONNECTED = 0, CONNECTED = 1, WAITING_MATCHING = 2 };

// A session's connection state with its after-connect step; the session that holds it runs
// the step as its own routine, which stops with it.
struct SessionState {
    UserState state = UserState::NOT_CONNECTED;

    engine::Routine after_connect_step();
};

}  // namespace rank
