#pragma once
// The shrinking play zone: a circle centred on the map whose diameter is its object's
// uniform scale (a unit-diameter shape, so a scale of s covers radius s / 2). Every 3 s it
// tests whether the local player stands outside and, if so, sets the player's out-of-field
// flag, which the survival tick turns into its penalty; its diameter follows the
// end-of-the-world countdown, 12 units per remaining whole minute (never below 0), approached
// smoothly. The zone's object stays inactive until MagStartger switches it on 3 s after the
// scene starts.

#include <cstdint>
#include <optional>

#include "engine/connection.hpp"
#include "engine/object.hpp"
#include "engine/ref.hpp"

namespace world {

// The end-of-the-world countdown's remaining seconds, which the craft manager keeps; empty
// while it has not connected this.
engine::Slot<std::optional<std::int32_t>()>& countdown_remaining();

class MagField : public engine::Component {
  public:
    static constexpr float kStartSize = 1200.0f;
    static constexpr float kCheckSeconds = 3.0f;
    // Target diameter per remaining second of the countdown (12 per minute).
    static constexpr float kSizePerSecond = 0.2f;
    static constexpr float kApproachPerSecond = 0.3f;

    // Target diameter.
    float Magsize = kStartSize;
    float Outtimer = 0.0f;

    void update() override;

    // True when `position` lies beyond the zone's current radius (the rim counts as inside).
    bool is_outside(engine::Vector3 position) const;

  private:
    void check_player();
    void follow_countdown();
};

// Switches the play zone on 3 s after the scene starts.
class MagStartger : public engine::Component {
  public:
    static constexpr float kDelaySeconds = 3.0f;

    engine::Ref<engine::Object> mag;

    void start() override;
    void Act();
};

}  // namespace world
