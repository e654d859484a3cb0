#pragma once
// The navigation agent: walks its object straight towards a destination on the x-z plane at
// a constant speed, keeping its height, and stops at the stopping distance.
//
// Agents move once per frame, in the navigation phase (after updates and scheduled calls,
// before animators), by speed × delta time. The walkable area is the whole plane: there are
// no obstacles and a path is the straight line. Distances are measured on the x-z plane.
//
// The agent does not turn its object (the game turns its units itself).

#include <cstddef>

#include "engine/math.hpp"
#include "engine/object.hpp"

namespace engine {

class NavMeshAgent : public Component {
  public:
    float speed() const { return speed_; }
    // Negative or non-finite values are ignored.
    void set_speed(float s);
    float stopping_distance() const { return stopping_distance_; }
    void set_stopping_distance(float d);

    // Starts walking to `target`. Refused (false, logged) while the agent is not active and
    // enabled, or when `target` is not finite.
    bool set_destination(Vector3 target);
    // The last destination set (the agent's position when none).
    Vector3 destination() const;
    bool has_path() const { return has_path_; }
    // The end of the current path at the agent's height; the agent's position without one.
    Vector3 path_end_position() const;
    // Horizontal distance to the end of the path; 0 without one.
    float remaining_distance() const;
    // This frame's movement per second (zero while standing).
    Vector3 velocity() const { return velocity_; }

    bool is_stopped() const { return stopped_; }
    // A stopped agent keeps its path but does not move.
    void set_is_stopped(bool stopped);
    void stop() { set_is_stopped(true); }
    void resume() { set_is_stopped(false); }
    void reset_path();

    // Puts the object at `position` at once and drops the path. False for a non-finite
    // position.
    bool warp(Vector3 position);

    // One step of `dt` seconds (the navigation phase calls this).
    void step(float dt);

    void on_enable() override;
    void on_disable() override;

  private:
    float speed_ = 3.5f;
    float stopping_distance_ = 0.0f;
    Vector3 destination_{0.0f};
    bool has_path_ = false;
    bool stopped_ = false;
    Vector3 velocity_{0.0f};
};

// Agents taking part now (for tests and diagnostics).
std::size_t active_agent_count();

// Moves every active agent by `dt` (the navigation phase; tests may call it directly).
void step_navigation(float dt);

}  // namespace engine
