/*
 * Periodically tests whether the local player is near this fire; entry sets player flags and may
 * send a request, while later checks only refresh the craft list.
 */
#include "player/campfire.hpp"

#include "engine/math.hpp"
#include "engine/time.hpp"
#include "player/my_player.hpp"
#include "protocol/packet_sender.hpp"
#include "world/battle_manager.hpp"
#include "world/network_obj.hpp"

namespace player {

engine::Slot<void()>& craft_list_refresh() {
    static engine::Slot<void()> slot;
    return slot;
}

void CampFire::update() {
    firetimer += engine::time().delta_time();
    if (firetimer < kCheckSeconds)
        return;
    // Overshoot is dropped, so one long frame yields a single check.
    firetimer = 0.0f;
    check();
}

void CampFire::check() {
    MyPlayer* me = local_player();
    if (me == nullptr)
        return;
    // The flag lives on the player, so once set, every fire skips the distance test and request.
    if (me->IsIncampFire) {
        craft_list_refresh()();
        return;
    }
    // Negated so a NaN distance, like one exactly at kReach, counts as out of reach.
    if (!(engine::distance(transform().position(), me->transform().position()) < kReach))
        return;
    me->IsIncampFire = true;
    if (IsEat)
        me->IsIncampFireEat = true;
    if (const world::NetworkObj* fire = get_component<world::NetworkObj>())
        protocol::CPacketSender::SELF_HPDOWN_REQ_SEND(fire->GetSN());
    craft_list_refresh()();
}

}  // namespace player
