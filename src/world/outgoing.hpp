#pragma once
// The messages the battle world sends to the battle server. Each call hands the message to
// the session's packet builders; an observer (tests, diagnostics) may also watch them.

#include <cstdint>
#include <functional>

#include "engine/types.hpp"

namespace world {

enum class Outgoing : std::uint8_t {
    respawn,       // RESPAWN_REQ: a unit's SN and a new spot on the floor
    moving_user,   // MOVING_USER_REQ: the own SN and a position
    attack_start,  // ATTACKSTART_REQ: a target SN, -1 for none
    sethp_me,      // SETHP_ME_REQ: the SN of the monster that hits the local player
};

struct OutgoingMessage {
    Outgoing kind;
    std::int32_t sn = 0;
    float x = 0.0f;
    float z = 0.0f;
};

void send_respawn(std::int32_t sn, engine::Vector3 pos);
void send_moving_user(std::int32_t sn, engine::Vector3 pos);
void send_attack_start(std::int32_t target_sn);
void send_sethp_me(std::int32_t attacker_sn);

using OutgoingObserver = std::function<void(const OutgoingMessage&)>;
// Replaces the observer (an empty function removes it).
void set_outgoing_observer(OutgoingObserver observer);

}  // namespace world
