/*
 * Judges the monsters around a unit with one search through the battle registry, which varies only
 * in its centre, its range and a condition on the monster. Without a registry the search finds
 * nothing, so there is no threat, no attacker and nothing guarded. Nothing is remembered between
 * calls.
 */
#include "app/autoplay_threats.hpp"

#include "engine/math.hpp"
#include "player/my_player.hpp"
#include "world/battle_manager.hpp"
#include "world/network_obj.hpp"
#include "world/object_state.hpp"
#include "world/unit_kinds.hpp"

namespace app {

namespace {

// The nearest living monster to `at` within `within` that passes `wanted`.
template <typename Wanted>
const world::NetworkObj* nearest_monster(engine::Vector3 at, float within, Wanted wanted) {
    const world::BattleManager* registry = world::BattleManager::current.get();
    if (registry == nullptr)
        return nullptr;
    const world::NetworkObj* best = nullptr;
    // Starting from the range lets one comparison serve both the limit and the nearest; a monster
    // at exactly that distance is left out.
    float best_distance = within;
    for (const engine::Ref<world::NetworkObj>& ref : registry->GetPlayerList()) {
        const world::NetworkObj* unit = ref.get();
        if (unit == nullptr || unit->ObjType != world::kKindMonster || unit->DeadMode ||
            !wanted(*unit)) {
            continue;
        }
        const float d = engine::distance(unit->transform().position(), at);
        if (d < best_distance) {
            best_distance = d;
            best = unit;
        }
    }
    return best;
}

}  // namespace

bool hurt(const player::MyPlayer& me) {
    const world::ObjectState* state = me.objstate.get();
    // In whole numbers, widened first so the products cannot overflow: of 100 hit points, 39 gives
    // 390 < 400 and is hurt, 40 is not.
    return state != nullptr && state->maxHp > 0 &&
           std::int64_t{state->currentHp} * 10 < std::int64_t{state->maxHp} * kHurtTenths;
}

const world::NetworkObj* nearest_threat(const player::MyPlayer& me) {
    const engine::Vector3 here = me.transform().position();
    const std::int32_t mine = me.GetSN();
    // An attacker goes first even when another monster is nearer: one chasing from 12 units away
    // is returned before an idle one at 5.
    if (const world::NetworkObj* attacker =
            nearest_monster(here, kChaseGiveUpDistance,
                            [mine](const world::NetworkObj& m) { return m.m_targetSn == mine; })) {
        return attacker;
    }
    return nearest_monster(here, kThreatDistance, [](const world::NetworkObj&) { return true; });
}

const world::NetworkObj* close_attacker(const player::MyPlayer& me) {
    const std::int32_t mine = me.GetSN();
    return nearest_monster(me.transform().position(), kFightBackDistance,
                           [mine](const world::NetworkObj& m) { return m.m_targetSn == mine; });
}

bool guarded(const world::NetworkObj& unit) {
    return nearest_monster(unit.transform().position(), kThreatDistance,
                           [](const world::NetworkObj&) { return true; }) != nullptr;
}

}  // namespace app
