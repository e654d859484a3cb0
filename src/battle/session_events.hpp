#pragma once
// What the battle session's messages did, as it happens, for a front end that shows the
// battle without a screen (the headless client's console). Each signal fires once the
// session has acted on the whole message; a unit that died or left is out of the registry by
// then. Main thread only.

#include <cstdint>
#include <string>

#include "engine/connection.hpp"

namespace battle {

struct SessionEvents {
    // The server's verdict on the program version (1: it matches).
    engine::Signal<std::uint8_t> version_checked;
    // The room is joined; the player's own SN.
    engine::Signal<std::int32_t> joined;
    // Another player left the room.
    engine::Signal<std::int32_t> player_left;
    // A unit died, the server says (whether the registry holds it or not); its SN and the
    // killer's.
    engine::Signal<std::int32_t, std::int32_t> unit_died;
    // A chat line shown in the bubble of a unit the registry holds, with the speaker's SN,
    // as the server relayed it (a line about a unit the client does not hold shows nowhere).
    engine::Signal<std::int32_t, const std::string&> chat_line;
};

}  // namespace battle
