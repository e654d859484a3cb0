// The local player's movement and fighting: the stick's camera-relative walk and its
// reports, the reports while chasing a target, the removal of far units and the strikes.

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/animator.hpp"
#include "engine/math_transform.hpp"
#include "engine/navigation.hpp"
#include "engine/render.hpp"
#include "engine/runtime.hpp"
#include "player/my_player.hpp"
#include "protocol/packet_sender.hpp"
#include "world/battle_manager.hpp"
#include "world/item_numbers.hpp"
#include "world/unit_kinds.hpp"

namespace player {

namespace {

constexpr std::uint8_t kSkillIndex = 2;
// A resource of level 9 yields to anything.
constexpr std::int32_t kLevelAnyTool = 9;
constexpr std::int32_t kFirstToolLevel = 3;

}  // namespace

// ---- camera-relative direction ----------------------------------------------------------

engine::Vector3 JoystickToEvents::DoDir(engine::Vector3 reference, engine::Vector2 JoyDir) {
    // Only the turn about the vertical axis counts: the reference seen from above.
    const float yaw = reference.x == 0.0f && reference.z == 0.0f
                          ? 0.0f
                          : std::atan2(reference.x, reference.z) * engine::rad_to_deg;
    return engine::rotate(engine::euler(0.0f, yaw, 0.0f),
                          engine::Vector3(JoyDir.x, 0.0f, JoyDir.y));
}

engine::Vector3 JoystickToEvents::Do(const engine::Transform& camera, engine::Vector2 JoyDir) {
    return DoDir(camera.forward(), JoyDir);
}

// ---- movement ---------------------------------------------------------------------------

void MyPlayer::AttackClick() {
    FindEnemy();
}

void MyPlayer::MoveBegin() {
    Targetnull();
    IsmoveEnd = false;
}

void MyPlayer::MoveEnd() {
    Targetnull();
    IsmoveEnd = true;
    const engine::Vector3 here = transform().position();
    if (engine::NavMeshAgent* nav = m_Nav.get(); nav != nullptr && nav->is_active_and_enabled())
        nav->set_destination(here);
    protocol::CPacketSender::MOVING_USER_REQ_SEND(GetSN(), here);
}

void MyPlayer::JoyStickMove(engine::Vector2 _direction) {
    if (!engine::is_finite(_direction))
        return;
    m_vJoyDir = _direction;
}

// The character always walks towards a point one unit ahead, whatever the deflection; the
// report carries that point.
void MyPlayer::stick_movement() {
    if (engine::Animator* a = animator.get())
        a->set_bool(world::unit_anim_parameters().Atk, false);
    if (IsmoveEnd)
        return;
    const engine::Camera* camera = engine::Camera::main();
    const engine::Vector3 move_dir = camera != nullptr
                                         ? JoystickToEvents::Do(camera->transform(), m_vJoyDir)
                                         : JoystickToEvents::DoDir(engine::axis_forward, m_vJoyDir);
    if (move_dir == engine::Vector3(0.0f))
        return;
    const engine::Vector3 here = transform().position();
    const engine::Vector3 destination = here + engine::normalized(move_dir);
    if (engine::NavMeshAgent* nav = m_Nav.get(); nav != nullptr && nav->is_active_and_enabled())
        nav->set_destination(destination);
    vMoveDir = engine::normalized(destination - here);
    if (movingtimer >= kMoveReportSeconds) {
        movingtimer = 0.0f;
        protocol::CPacketSender::MOVING_USER_REQ_SEND(GetSN(), destination);
    }
}

// A player standing still while attacking sends nothing.
void MyPlayer::chase_reports() {
    if (movingtimer < kChaseReportSeconds)
        return;
    movingtimer = 0.0f;
    const engine::Vector3 here = transform().position();
    if (here.x != PretransPos.x || here.z != PretransPos.z) {
        protocol::CPacketSender::MOVING_USER_REQ_SEND(GetSN(), here);
        PretransPos = here;
    }
}

// Other players from 21 units on, every other unit beyond 35, are removed at once; the
// server's next word about them creates them again.
void MyPlayer::cull_far_units() {
    const engine::Vector3 here = transform().position();
    const std::vector<engine::Object*> tagged = engine::find_all_with_tag(world::kEnemyTag);
    for (engine::Object* o : tagged) {
        if (o == nullptr || !o->alive() || o == &object())
            continue;
        const world::NetworkObj* unit = o->get_component<world::NetworkObj>();
        if (unit == nullptr)
            continue;
        const float d = engine::distance(o->transform().position(), here);
        if (d > kCullDistance || (d >= kCullPlayerDistance && unit->ObjType == world::kKindPlayer))
            deleteSnlist.push_back(unit->GetSN());
    }
    world::BattleManager* registry = world::BattleManager::current.get();
    if (registry != nullptr) {
        for (std::int32_t sn : deleteSnlist)
            registry->DeleteUser(sn, false);
    }
    deleteSnlist.clear();
}

// ---- strikes ----------------------------------------------------------------------------

// Gathering needs the right tool: bare hands and swords reach levels 1, 2 and 9, axe n up to
// level n + 2 and level 9.
int MyPlayer::strike_refusal(const world::NetworkObj& unit) const {
    if (unit.ObjType != world::kKindResource || unit.m_Level < kFirstToolLevel ||
        unit.m_Level == kLevelAnyTool) {
        return 0;
    }
    const int weapon = worn(world::kWeaponSlot);
    if (weapon >= world::kFirstSword)
        return kMsgWrongEquipment;
    if (static_cast<std::int64_t>(unit.m_Level) >= static_cast<std::int64_t>(weapon) + 3)
        return kMsgNeedStrongerAxe;
    return 0;
}

void MyPlayer::aniAttack(float timedelay, std::uint8_t Index) {
    if (!target)
        return;
    if (Index == kSkillIndex) {
        SetMana(-kSkillHunger);
        protocol::CPacketSender::ANIMSEND_REQ_SEND(kSkillIndex);
    }
    const world::NetworkObj* unit = target_unit();
    if (unit == nullptr)
        return;
    if (const int refusal = strike_refusal(*unit); refusal != 0) {
        show_message(refusal);
        return;
    }
    if (Index == kSkillIndex)
        protocol::CPacketSender::SETHP_SKILL_REQ_SEND(unit->GetSN());
    else
        protocol::CPacketSender::SETHP_REQ_SEND(unit->GetSN());
    world::NetworkObj::aniAttack(timedelay, Index);
}

void MyPlayer::RangeAttack() {
    const engine::Vector3 here = transform().position();
    std::vector<std::int32_t> sns;
    for (engine::Object* o : engine::find_all_with_tag(world::kEnemyTag)) {
        if (o == nullptr || !o->alive() || o == &object())
            continue;
        const world::NetworkObj* unit = o->get_component<world::NetworkObj>();
        if (unit == nullptr)
            continue;
        if (engine::distance(o->transform().position(), here) < kRangeAttackDistance)
            sns.push_back(unit->GetSN());
    }
    protocol::CPacketSender::SETHP_ARRAY_REQ_SEND(sns);
}

}  // namespace player
