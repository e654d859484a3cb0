/*
 * Moves a character in two modes, split by whether `target` refers to a live object. Without one,
 * update() turns the stored stick direction into a navigation destination and a facing each frame;
 * with one, that branch is skipped and follow_step() does the moving. The stick handlers only
 * store the direction or switch the run animation and the agent, so they rely on update() for the
 * steering itself. awake() fills the animator and agent handles, and each use checks them for
 * null, so either may be absent.
 */
#include "player/playermovement.hpp"

#include <limits>
#include <vector>

#include "engine/input.hpp"
#include "engine/math_transform.hpp"
#include "engine/render.hpp"
#include "engine/runtime.hpp"
#include "engine/time.hpp"
#include "player/my_player.hpp"
#include "world/network_obj.hpp"
#include "world/unit_kinds.hpp"

namespace player {

void Playermovement::awake() {
    animator = get_component<engine::Animator>();
    nav = get_component<engine::NavMeshAgent>();
}

void Playermovement::update() {
    if (!target) {
        const engine::Camera* camera = engine::Camera::main();
        MoveDir = camera != nullptr ? JoystickToEvents::Do(camera->transform(), m_vJoyDir)
                                    : JoystickToEvents::DoDir(engine::axis_forward, m_vJoyDir);
        const engine::Vector3 here = transform().position();
        // Normalising discards how far the stick is pushed: a MoveDir of (0, 0, 0.5) and one of
        // (0, 0, 1) both give a point 3 units ahead.
        if (engine::NavMeshAgent* agent = nav.get();
            agent != nullptr && agent->is_active_and_enabled())
            agent->set_destination(here + engine::normalized(MoveDir) * kLookAhead);
        // A zero direction has no facing, so a centred stick leaves the body turned as it was.
        if (MoveDir.x != 0.0f || MoveDir.z != 0.0f) {
            const engine::Quaternion goal = engine::look_rotation(MoveDir);
            // The factor is the share of the remaining angle covered this frame: 0.02 s * 11 =
            // 0.22. The turn therefore starts fast and eases out.
            transform().set_rotation(engine::slerp(transform().rotation(), goal,
                                                   engine::time().delta_time() * kTurnRate));
        }
    }
    if (engine::input().get_key_down("Space")) {
        // The press that finds a target does not step towards it; the first step needs another
        // press.
        if (!target)
            find_target();
        else
            follow_step();
    }
}

void Playermovement::find_target() {
    const engine::Vector3 here = transform().position();
    float nearest = std::numeric_limits<float>::infinity();
    for (engine::Object* o : engine::find_all_with_tag(world::kEnemyTag)) {
        if (o == nullptr || !o->alive() || o == &object())
            continue;
        const float d = engine::distance(o->transform().position(), here);
        // Both comparisons are strict: an enemy at exactly 6 units is passed over, and of two at
        // equal distance the first one listed is kept. Distances of 5, 3 and 4 end with the enemy
        // at 3. If none qualifies, `target` stays unset.
        if (d < kTargetSearch && d < nearest) {
            nearest = d;
            target = &o->transform();
        }
    }
}

void Playermovement::follow_step() {
    engine::Transform* t = target.get();
    if (t == nullptr)
        return;
    const engine::Vector3 here = transform().position();
    const engine::Vector3 there = t->position();
    // The look point takes the character's own height, so the body turns sideways only and does
    // not tilt towards a higher or lower target.
    engine::look_at(transform(), engine::Vector3(there.x, here.y, there.z));
    engine::Animator* a = animator.get();
    engine::NavMeshAgent* agent = nav.get();
    if (engine::distance(there, here) <= kAttackReach) {
        if (agent != nullptr)
            agent->stop();
        if (a != nullptr) {
            a->set_bool(world::unit_anim_parameters().Atk, true);
            a->set_bool(world::unit_anim_parameters().Run, false);
        }
        return;
    }
    if (a != nullptr) {
        a->set_bool(world::unit_anim_parameters().Atk, false);
        a->set_bool(world::unit_anim_parameters().Run, true);
    }
    if (agent != nullptr && agent->is_active_and_enabled()) {
        // An earlier step within reach, or MoveEnd(), may have left the agent stopped, so it is
        // resumed before it gets the new destination.
        agent->resume();
        agent->set_destination(there);
    }
}

void Playermovement::MoveBegin() {
    PrePos = transform().position();
    if (engine::NavMeshAgent* agent = nav.get())
        agent->resume();
    if (engine::Animator* a = animator.get())
        a->set_bool(world::unit_anim_parameters().Run, true);
}

void Playermovement::MoveEnd() {
    if (engine::Animator* a = animator.get())
        a->set_bool(world::unit_anim_parameters().Run, false);
    if (engine::NavMeshAgent* agent = nav.get()) {
        agent->stop();
        // The current position replaces the last point ahead, so a later resume() does not carry
        // on towards it.
        if (agent->is_active_and_enabled())
            agent->set_destination(transform().position());
    }
}

void Playermovement::JoyStickMove(engine::Vector2 direction) {
    // A NaN or infinite input is dropped and the previous direction stays; stored, it would spread
    // into the destination and the rotation.
    if (engine::is_finite(direction))
        m_vJoyDir = direction;
}

}  // namespace player
