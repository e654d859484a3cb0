#pragma once
// A campfire: every 3 s it looks for the local player within 5 units and, finding it,
// warms it at the next survival tick (and feeds it too when the fire cooks). A fire the
// battle server knows burns down one step each time it finds the player. Each fire keeps
// its own timer; the survival tick clears the player's flag every 6 s, so a player who
// stays sets it again within 3 s.
//
// Main thread only.

#include "engine/connection.hpp"
#include "engine/object.hpp"

namespace player {

// The craft list's refresh (what can be made depends on what the backpack holds and may
// depend on standing at a fire), which the craft manager connects; nothing happens while it
// has not.
engine::Slot<void()>& craft_list_refresh();

class CampFire : public engine::Component {
  public:
    static constexpr float kCheckSeconds = 3.0f;
    static constexpr float kReach = 5.0f;

    float firetimer = 0.0f;
    // Template setting: the cooking fire that also feeds.
    bool IsEat = false;

    void update() override;

  private:
    void check();
};

}  // namespace player
