/*
 * Moves agents in a straight line over the horizontal plane towards their destination, keeping
 * their height. Enabling an agent adds it to one shared list and disabling removes it;
 * step_navigation advances the active agents on that list by dt. A destination stays set after
 * arrival, until reset_path, warp, enabling or disabling drops it, so it has to be given while the
 * agent is active.
 */
#include "engine/navigation.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include <fmt/format.h>

#include "engine/input_frame.hpp"
#include "engine/log.hpp"

namespace engine {

namespace {

// A function-local static is built on first use, so the list does not depend on the order in which
// other static objects are initialised.
LiveList<NavMeshAgent>& agents() {
    static LiveList<NavMeshAgent> list;
    return list;
}

}  // namespace

void NavMeshAgent::set_speed(float s) {
    if (std::isfinite(s) && s >= 0.0f) {
        speed_ = s;
    }
}

void NavMeshAgent::set_stopping_distance(float d) {
    if (std::isfinite(d) && d >= 0.0f) {
        stopping_distance_ = d;
    }
}

bool NavMeshAgent::set_destination(Vector3 target) {
    if (!alive() || !is_active_and_enabled()) {
        log_error(fmt::format("\"set_destination\" can only be called on an active agent ({})",
                              object().name()));
        return false;
    }
    if (!is_finite(target)) {
        log_error(
            fmt::format("set_destination: the destination of {} is not finite", object().name()));
        return false;
    }
    destination_ = target;
    has_path_ = true;
    return true;
}

Vector3 NavMeshAgent::destination() const {
    return has_path_ ? destination_ : transform().position();
}

Vector3 NavMeshAgent::path_end_position() const {
    const Vector3 here = transform().position();
    return has_path_ ? Vector3(destination_.x, here.y, destination_.z) : here;
}

float NavMeshAgent::remaining_distance() const {
    if (!has_path_) {
        return 0.0f;
    }
    return length(horizontal(destination_ - transform().position()));
}

void NavMeshAgent::set_is_stopped(bool stopped) {
    // The destination is kept, so clearing the flag lets the agent walk on; reset_path drops it.
    stopped_ = stopped;
    if (stopped) {
        velocity_ = Vector3(0.0f);
    }
}

void NavMeshAgent::reset_path() {
    has_path_ = false;
    velocity_ = Vector3(0.0f);
}

bool NavMeshAgent::warp(Vector3 position) {
    if (!is_finite(position)) {
        return false;
    }
    transform().set_position(position);
    // Without this the agent would walk from the new place back towards its old destination.
    reset_path();
    return true;
}

void NavMeshAgent::step(float dt) {
    // Cleared first, so that each early return below leaves an agent that did not move with zero
    // velocity.
    velocity_ = Vector3(0.0f);
    if (!has_path_ || stopped_ || !(dt > 0.0f) || !std::isfinite(dt)) {
        return;
    }
    Transform& t = transform();
    const Vector3 here = t.position();
    const Vector3 to_target = horizontal(destination_ - here);
    const float dist = length(to_target);
    const float room = dist - stopping_distance_;
    if (!(room > 0.0f)) {
        return;  // within the stopping distance: arrived
    }
    // room is positive and set_stopping_distance refuses negative values, so dist is above zero
    // here.
    const Vector3 dir = to_target / dist;
    // With speed 3, dt 0.5 and room 4 the agent moves 1.5 at velocity 3. With room 0.6 it moves
    // just 0.6, and the velocity reads 1.2.
    const float move = std::min(speed_ * dt, room);
    t.set_position(here + dir * move);
    velocity_ = dir * (move / dt);
}

void NavMeshAgent::on_enable() {
    install_frame_passes();
    // The agent starts from where its object stands, without a path.
    has_path_ = false;
    velocity_ = Vector3(0.0f);
    agents().add(this);
}

void NavMeshAgent::on_disable() {
    has_path_ = false;
    velocity_ = Vector3(0.0f);
    agents().remove(this);
}

std::size_t active_agent_count() {
    return agents().count_active();
}

void step_navigation(float dt) {
    // An agent moves its object: its transform lies with the object, elsewhere on the heap.
    agents().for_each_active(
        [dt](NavMeshAgent& a) { a.step(dt); },
        [](const NavMeshAgent& a) { prefetch_span(&a.transform(), sizeof(Transform)); });
}

}  // namespace engine
