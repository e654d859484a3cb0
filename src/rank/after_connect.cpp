/*
 * Checks the state once per frame until it is CONNECTED, so the step may start before the
 * connection is made.
 */
#include "rank/after_connect.hpp"

namespace rank {

engine::Routine SessionState::after_connect_step() {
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
