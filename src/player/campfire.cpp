#include "player/campfire.hpp"

#include "engine/math.hpp"
#include "engine/time.hpp"
#include "session/packet_sender.hpp"
#include "world/battle_manager.hpp"
#include "world/my_player.hpp"
#include "world/network_obj.hpp"

namespace player {

namespace {
void refresh_craft_list() {
    if (const auto& h = campfire_hooks().refresh_craft_list)
        h();
}
}  // namespace

CampFireHooks& campfire_hooks() {
    static CampFireHooks hooks;
    return hooks;
}

void CampFire::update() {
    firetimer += engine::time().delta_time();
    if (firetimer < kCheckSeconds)
        return;
    firetimer = 0.0f;
    check();
}

void CampFire::check() {
    const world::BattleManager* registry = world::BattleManager::current.get();
    world::MyPlayer* me = registry != nullptr ? registry->myPlayer.get() : nullptr;
    if (me == nullptr)
        return;
    if (me->IsIncampFire) {
        refresh_craft_list();
        return;
    }
    if (!(engine::distance(transform().position(), me->transform().position()) < kReach))
        return;
    me->IsIncampFire = true;
    if (IsEat)
        me->IsIncampFireEat = true;
    if (const world::NetworkObj* fire = get_component<world::NetworkObj>())
        CPacketSender::SELF_HPDOWN_REQ_SEND(fire->m_SN);
    refresh_craft_list();
}

}  // namespace player
