#pragma once
// The after-connect step the rank sessions share: one frame after the connection, at the end
// of a frame, a session still CONNECTED moves on to WAITING_MATCHING.

#include "engine/routine.hpp"

namespace rank {

// `state` belongs to the component that runs the routine, which stops with it.
template <class UserState>
engine::Routine after_connect_step(UserState& state) {
    co_await engine::end_of_frame();
    for (;;) {
        if (state == UserState::CONNECTED) {
            state = UserState::WAITING_MATCHING;
            co_return;
        }
        co_await engine::next_frame();
    }
}

}  // namespace rank
