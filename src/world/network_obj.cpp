/*
 * Runs a unit's frame: the removal countdown, then the choice between attacking, chasing and going
 * home, then the Run flag and turning. Server reports arrive through PosMove and SetTargetsn,
 * which only set a destination or a target; FrameUpdate acts on them later. PosMove and TargetMove
 * leave the walking direction in vMoveDir, which turn reads. Attack animations enter through
 * AnimAttack, which calls aniAttack to schedule the hit on the target. Agent, animator and target
 * are weakly held and may be missing, so they are tested at each use.
 */
#include "world/network_obj.hpp"

#include <limits>
#include <memory>

#include "engine/runtime.hpp"
#include "engine/time.hpp"
#include "protocol/packet_sender.hpp"
#include "world/battle_manager.hpp"
#include "world/object_state.hpp"
#include "world/spawn_ranges.hpp"
#include "world/unit_kinds.hpp"

namespace world {

namespace {

constexpr float kTurnThresholdDegrees = 2.0f;
constexpr float kTurnRate = 11.0f;
constexpr float kCatchUpDistance = 3.0f;
constexpr float kAttackFloor = 1.0f;

// Unit length with y = 0, or the zero vector for a length of 0.00001 or less.
engine::Vector3 flat_direction(engine::Vector3 from, engine::Vector3 to) {
    return engine::normalized(engine::Vector3(to.x - from.x, 0.0f, to.z - from.z));
}

const UnitAnimParameters& anim() {
    return unit_anim_parameters();
}

// Answers 0 while there is no battle manager, so a unit whose SN is still 0 then counts as the own
// one.
std::int32_t own_sn() {
    const BattleManager* bm = BattleManager::current.get();
    return bm != nullptr ? bm->m_MySN : 0;
}

}  // namespace

void NetworkObj::awake() {
    objstate = get_component<ObjectState>();
    // World objects neither walk nor animate, so their agent and animator stay empty; only the
    // hit-point component is taken.
    if (ObjType == kKindResource || ObjType == kKindUserObject)
        return;
    animator = get_component<engine::Animator>();
    m_Nav = get_component<engine::NavMeshAgent>();
    if (engine::NavMeshAgent* nav = m_Nav.get())
        originSpeed = nav->speed();
}

void NetworkObj::update() {
    FrameUpdate();
}

void NetworkObj::read_ahead() const noexcept {
    // Few and exact: this runs while many units' memory is on its way, and asking for more
    // lines than the frame reads only makes the reads wait behind the asking. (The update
    // pass asks for this component's own first fields.)
    engine::prefetch_span(&transform(), sizeof(engine::Transform));
    target.prefetch(48);  // its position
    m_Nav.prefetch(sizeof(engine::NavMeshAgent));
    animator.prefetch(192);  // the component and its state machine's first fields
    objstate.prefetch(64);   // and its life: whether it is there
}

void NetworkObj::SetSN(std::int32_t sn) {
    // The manager is told after m_SN holds the new number, and only on a real change, so setting
    // the same SN again costs no index update.
    const std::int32_t old = m_SN;
    m_SN = sn;
    if (old == sn)
        return;
    if (BattleManager* bm = BattleManager::current.get())
        bm->unit_sn_changed(*this);
}

void NetworkObj::SetTargetsn(std::int32_t sn) {
    m_targetSn = sn;
    if (sn != -1 && object().active_in_hierarchy())
        start_routine("findLoop", findLoop());
}

engine::Routine NetworkObj::findLoop() {
    // Look-ups happen at 0, 1 and 2 seconds; the counter goes 3, 2, 1, 0 and the routine ends
    // after the third wait. It ends earlier once a target is set, by this loop or by other code.
    int counter = 3;
    for (;;) {
        if (target)
            co_return;
        if (BattleManager* bm = BattleManager::current.get()) {
            if (NetworkObj* found = bm->FindUser(m_targetSn))
                target = &found->transform();
        }
        co_await engine::seconds(1.0f);
        if (--counter < 1)
            co_return;
    }
}

void NetworkObj::SetAtkAnim(std::int32_t iIndex) {
    if (engine::Animator* a = animator.get())
        a->set_integer(anim().AnimState, iIndex);
}

void NetworkObj::PosMove(engine::Vector3 pos) {
    if (ObjType == kKindResource || ObjType == kKindUserObject)
        return;
    // The local player moves by its own input, so a reported position must not pull it back.
    if (m_SN == own_sn())
        return;
    if (!engine::is_finite(pos.x) || !engine::is_finite(pos.z))
        return;
    const engine::Vector3 here = transform().position();
    // Only x and z are taken from the report; keeping the own height makes the distance below a
    // flat one.
    const engine::Vector3 goal(pos.x, here.y, pos.z);
    if (engine::Animator* a = animator.get())
        a->set_bool(anim().Atk, false);
    if (engine::NavMeshAgent* nav = m_Nav.get()) {
        const float d = engine::distance(here, goal);
        // A unit that lags behind speeds up with the gap: at distance 5 it gets originSpeed + 4,
        // below 3 the plain originSpeed.
        nav->set_speed(d >= kCatchUpDistance ? originSpeed + (d - 1.0f) : originSpeed);
        if (nav->is_active_and_enabled())
            nav->set_destination(goal);
    }
    vMoveDir = flat_direction(here, goal);
}

void NetworkObj::TargetMove() {
    engine::Transform* t = target.get();
    if (t == nullptr)
        return;
    if (engine::Animator* a = animator.get())
        a->set_bool(anim().Atk, false);
    const engine::Vector3 goal = t->position();
    if (engine::NavMeshAgent* nav = m_Nav.get()) {
        // Chasing uses the plain speed, which also undoes a catch-up speed left by PosMove.
        nav->set_speed(originSpeed);
        if (nav->is_active_and_enabled())
            nav->set_destination(goal);
    }
    vMoveDir = flat_direction(transform().position(), goal);
}

// Picks strike, chase or nothing by the distance to the target. At kChaseDistance or more neither
// branch runs, and the target is kept.
void NetworkObj::AttackMode() {
    engine::Transform* t = target.get();
    if (t == nullptr)
        return;
    const engine::Vector3 here = transform().position();
    const engine::Vector3 there = t->position();
    // Squared distances: the same comparisons without a square root per unit and frame.
    const float d2 = engine::sqr_length(there - here);
    const ObjectState* os = objstate.get();
    const float reach = os != nullptr ? os->ObjSize : 1.5f;
    // The floor lets a unit with a tiny or zero size still strike at distance 1. With reach 1.5, a
    // distance of 1.4 strikes (1.96 < 2.25) and 1.5 does not. The test for a positive reach
    // matters because squaring would turn a negative one into a valid range.
    if (d2 <= kAttackFloor * kAttackFloor || (reach > 0.0f && d2 < reach * reach)) {
        if (engine::NavMeshAgent* nav = m_Nav.get();
            nav != nullptr && nav->is_active_and_enabled()) {
            // Making its own position the destination stops the unit where it stands.
            nav->set_destination(here);
        }
        if (engine::Animator* a = animator.get())
            a->set_bool(anim().Atk, true);
        face(transform(), engine::Vector3(there.x - here.x, 0.0f, there.z - here.z));
    } else if (d2 < kChaseDistance * kChaseDistance) {
        TargetMove();
    }
}

void NetworkObj::DestroyMeStart() {
    // Only players get the delayed removal; FrameUpdate counts it down and DestroyMeCancel stops
    // it and clears the time already counted.
    if (ObjType == kKindPlayer)
        DeadMode = true;
}

void NetworkObj::DestroyMeCancel() {
    if (!DeadMode)
        return;
    DeadMode = false;
    Destroytimer = 0.0f;
}

void NetworkObj::FrameUpdate() {
    const float dt = engine::time().delta_time();
    if (DeadMode) {
        Destroytimer += dt;
        if (Destroytimer >= kRemovalSeconds) {
            // Reset before the request, so if the unit is still there the next request comes a
            // full 5 seconds later, not on the next frame.
            Destroytimer = 0.0f;
            if (BattleManager* bm = BattleManager::current.get()) {
                bm->DeleteUser(m_SN, false);
                // DeleteUser may have destroyed this unit, so nothing of it may be touched until
                // this check has passed.
                if (!alive())
                    return;
            }
        }
    }
    if (ObjType == kKindResource || ObjType == kKindUserObject)
        return;

    engine::Transform& self = transform();
    // A monster that strays 15 or more from its origin gives up its target: an offset of 9 and 12
    // gives 81 + 144 = 225 = 15 * 15, which already counts. This must precede the target test
    // below, so that the walk home starts in the same frame.
    if (ObjType == kKindMonster && target &&
        engine::sqr_length(self.position() - originPos) >= kLeashDistance * kLeashDistance) {
        target.reset();
    }
    if (target) {
        AttackMode();
    } else {
        if (engine::Animator* a = animator.get())
            a->set_bool(anim().Atk, false);
        // Monsters without a target are sent home each frame, with PosMove's catch-up speed while
        // they are far away; other units keep the last destination they were given.
        if (ObjType == kKindMonster)
            PosMove(originPos);
    }

    engine::NavMeshAgent* nav = m_Nav.get();
    const engine::Vector3 here = self.position();
    // Without an agent the path ends where the unit stands, so the test below counts it as arrived
    // and it neither runs nor turns.
    const engine::Vector3 path_end = nav != nullptr ? nav->path_end_position() : here;
    const float stopping = nav != nullptr ? nav->stopping_distance() : 0.0f;
    engine::Animator* a = animator.get();
    // Written as a negated "greater than" so that a NaN distance also counts as arrived; "less or
    // equal" would let it through as moving.
    if (!(engine::sqr_length(here - path_end) > stopping * stopping)) {
        if (a != nullptr)
            a->set_bool(anim().Run, false);
        return;
    }
    if (a != nullptr)
        a->set_bool(anim().Run, true);

    // A zero vector gives no direction to look in, so the unit keeps its rotation.
    if (vMoveDir.x == 0.0f && vMoveDir.z == 0.0f)
        return;
    turn(self, dt);
}

void NetworkObj::turn(engine::Transform& self, float dt) {
    // A new direction must clear settled_ along with the new goal; otherwise a unit still at its
    // old settled rotation would return early and not turn.
    if (vMoveDir != turn_dir_) {
        turn_dir_ = vMoveDir;
        turn_goal_ = engine::look_rotation(vMoveDir, engine::axis_up);
        settled_ = engine::Quaternion(0.0f, 0.0f, 0.0f, 0.0f);  // no rotation is this
    }
    const engine::Quaternion current = self.rotation();
    if (current == settled_)
        return;  // facing the goal already, and nothing turned it since
    if (engine::angle_exceeds(current, turn_goal_, kTurnThresholdDegrees)) {
        // Each frame covers a share of the remaining angle: at 0.02 s it is 0.22. From about 0.09
        // s on the share would exceed 1 and overshoot the goal, hence the limit.
        const float t = dt * kTurnRate;
        self.set_rotation(engine::lerp(current, turn_goal_, t > 1.0f ? 1.0f : t));
    } else {
        // Within 2 degrees the turn counts as done, and the rotation reached is remembered, not
        // the exact goal, so the next frame can stop at the comparison above.
        settled_ = current;
    }
}

void NetworkObj::face(engine::Transform& self, engine::Vector3 look) {
    const engine::Quaternion current = self.rotation();
    if (look == face_dir_ && current == faced_)
        return;
    face_dir_ = look;
    self.set_rotation(engine::look_rotation_or(current, look));
    // Read back from the transform instead of keeping the computed value, so that the next
    // comparison is with exactly what rotation() returns.
    faced_ = self.rotation();
}

void NetworkObj::Targetnull() {
    // Without this test each stick press or release would send a stop request, even with nothing
    // to stop.
    if (!target)
        return;
    target.reset();
    protocol::CPacketSender::ATTACKSTART_REQ_SEND(-1);
}

void NetworkObj::FindEnemy() {
    target.reset();
    // Infinity lets the first unit in range win; after that only a strictly nearer one replaces
    // it, so the earlier of two equally near units stays.
    TargetDistance = std::numeric_limits<float>::infinity();
    NetworkObj* best = nullptr;
    const engine::Vector3 here = transform().position();
    // A snapshot of the tagged objects: nothing here changes tags while it is walked.
    const std::vector<engine::Object*> candidates = engine::find_all_with_tag(kEnemyTag);
    for (engine::Object* o : candidates) {
        // The searching unit may carry the enemy tag itself and would be nearest at distance 0, so
        // it is skipped.
        if (o == nullptr || !o->alive() || o == &object())
            continue;
        NetworkObj* unit = o->get_component<NetworkObj>();
        if (unit == nullptr)
            continue;
        const float d = engine::distance(o->transform().position(), here);
        if (d < kEnemySearchDistance && d < TargetDistance) {
            TargetDistance = d;
            best = unit;
        }
    }
    if (best == nullptr)
        return;
    target = &best->transform();
    m_targetSn = best->m_SN;
    protocol::CPacketSender::ATTACKSTART_REQ_SEND(m_targetSn);
}

NetworkObj* NetworkObj::target_unit() const {
    engine::Transform* t = target.get();
    return t != nullptr ? t->object().get_component<NetworkObj>() : nullptr;
}

// The cached components belong to the transform in parts_of_. A different target clears both, so a
// hit cannot land on the previous target's component; the same target keeps them.
void NetworkObj::parts_for(engine::Transform& t) {
    if (parts_of_.get() == &t)
        return;
    parts_of_ = &t;
    target_state_.reset();
    target_net_.reset();
}

// A component that was not there (or is gone) is looked up again: the registry adds a
// player's unit component after the object is made.
ObjectState* NetworkObj::target_state(engine::Transform& t) {
    parts_for(t);
    if (!target_state_)
        target_state_ = t.object().get_component<ObjectState>();
    return target_state_.get();
}

NetworkObj* NetworkObj::target_net(engine::Transform& t) {
    parts_for(t);
    if (!target_net_)
        target_net_ = t.object().get_component<NetworkObj>();
    return target_net_.get();
}

// The target is fixed when the animation starts: the delayed call is placed on that target's
// component, so a later change of target does not redirect the hit.
void NetworkObj::aniAttack(float timedelay, std::uint8_t Index) {
    engine::Transform* t = target.get();
    if (t == nullptr)
        return;
    ObjectState* os = target_state(*t);
    if (os == nullptr)
        return;
    // A negative or non-finite delay becomes 0.
    if (!engine::is_finite(timedelay) || timedelay < 0.0f)
        timedelay = 0.0f;
    if (Index == 2) {
        os->invoke("SkillAttack", timedelay, [os] { os->SkillAttack(); });
    } else {
        os->invoke("Fireattack", timedelay, [os] { os->Fireattack(); });
    }
    // Only a monster striking the local player is reported, with the monster's SN, and the report
    // goes out now, not after the delay.
    if (ObjType == kKindMonster) {
        const NetworkObj* victim = target_net(*t);
        if (victim != nullptr && victim->m_SN == own_sn())
            protocol::CPacketSender::SETHP_ME_REQ_SEND(m_SN);
    }
}

void AnimAttack::on_state_enter(engine::Animator& animator, const engine::AnimatorStateInfo&) {
    if (NetworkObj* unit = animator.get_component<NetworkObj>()) {
        // AnimState must be read before the reset below, or aniAttack would receive 0 and a skill
        // (2) would be shown as a normal attack.
        unit->aniAttack(Delay, static_cast<std::uint8_t>(animator.get_integer(anim().AnimState)));
    }
    animator.set_integer(anim().AnimState, 0);
}

void AnimAttack::on_state_exit(engine::Animator& animator, const engine::AnimatorStateInfo&) {
    animator.set_integer(anim().AnimState, 0);
}

engine::StateBehaviourFactory AnimAttack::factory(float delay) {
    // The delay is captured by value, and each call builds a new behaviour, so animators do not
    // share one instance.
    return [delay]() -> std::unique_ptr<engine::StateMachineBehaviour> {
        auto b = std::make_unique<AnimAttack>();
        b->Delay = delay;
        return b;
    };
}

}  // namespace world
