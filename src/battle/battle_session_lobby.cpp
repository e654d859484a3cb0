/*
 * Keeps a single process-wide slot in a function-local static, constructed at the first call.
 */
#include "battle/battle_session_lobby.hpp"

namespace battle {

engine::Slot<void()>& lobby_route() {
    static engine::Slot<void()> slot;
    return slot;
}

}  // namespace battle
