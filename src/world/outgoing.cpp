/*
 * Reports each world message to the observer first and then, in builds where the network manager's
 * header exists, passes it to the matching CPacketSender call. The observer therefore sees a
 * message whether or not a sender is built in. It is a single shared function that
 * set_outgoing_observer replaces.
 */
#include "world/outgoing.hpp"

#include <utility>

// The packet builders send through the connection manager; until that exists the world's
// messages reach the observer only.
#if __has_include("net/network_manager.hpp")
#include "session/packet_sender.hpp"
#define IRONMERE_WORLD_HAS_SENDER 1
#else
#define IRONMERE_WORLD_HAS_SENDER 0
#endif

namespace world {

namespace {
OutgoingObserver& observer() {
    // Created on first use, so an observer can be set even while other statics are being
    // initialised.
    static OutgoingObserver o;
    return o;
}
// Messages without a position report x and z as 0; the height is not passed to the observer.
void notify(Outgoing kind, std::int32_t sn, float x = 0.0f, float z = 0.0f) {
    if (observer())
        observer()(OutgoingMessage{kind, sn, x, z});
}
}  // namespace

void send_respawn(std::int32_t sn, engine::Vector3 pos) {
    notify(Outgoing::respawn, sn, pos.x, pos.z);
#if IRONMERE_WORLD_HAS_SENDER
    CPacketSender::RESPAWN_REQ_SEND(sn, pos);
#endif
}

void send_moving_user(std::int32_t sn, engine::Vector3 pos) {
    notify(Outgoing::moving_user, sn, pos.x, pos.z);
#if IRONMERE_WORLD_HAS_SENDER
    CPacketSender::MOVING_USER_REQ_SEND(sn, pos);
#endif
}

void send_attack_start(std::int32_t target_sn) {
    notify(Outgoing::attack_start, target_sn);
#if IRONMERE_WORLD_HAS_SENDER
    CPacketSender::ATTACKSTART_REQ_SEND(target_sn);
#endif
}

void send_sethp_me(std::int32_t attacker_sn) {
    notify(Outgoing::sethp_me, attacker_sn);
#if IRONMERE_WORLD_HAS_SENDER
    CPacketSender::SETHP_ME_REQ_SEND(attacker_sn);
#endif
}

void set_outgoing_observer(OutgoingObserver o) {
    observer() = std::move(o);
}

}  // namespace world
