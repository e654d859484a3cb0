#pragma once
// A player that plays by itself, for local play with more than one client: it walks towards
// the nearest world resource its tool can gather (wood and stone before fruit unless hungry;
// in a random direction when there is none) for a while, stops and attacks the nearest enemy
// (a resource for longer), fights back a monster that attacks it, walks away from monsters
// while its hit points are low, and now and then says something in the chat. It drives the same
// controls the on-screen joystick and buttons drive, and taps the backpack's slots and the craft
// buttons as a finger would: it eats when hungry, crafts an axe, a bag and a bonfire when it can,
// wears the best axe it holds and places a bonfire at night. Holding the items of an open delivery
// quest, it walks to the quest's NPC and delivers them. Main thread only.

#include <cstdint>
#include <optional>
#include <random>

#include "engine/math.hpp"

namespace player {
class MyPlayer;
}
namespace world {
class BattleManager;
}

namespace app {

class AutoPlay {
  public:
    explicit AutoPlay(std::uint32_t seed) : rng_(seed) {}
    // After every frame; acts only while a local player exists.
    void after_frame();

    static constexpr double kWalkSeconds = 2.0;
    static constexpr double kFightSeconds = 1.5;
    // A world resource as the target is struck for longer: gathering takes a few strikes.
    static constexpr double kGatherSeconds = 6.0;
    // Seconds of walking away from a monster before it looks again.
    static constexpr double kFleeSeconds = 1.0;
    static constexpr double kChatSeconds = 9.0;
    // Seconds between two looks into the backpack; at most one tap each time.
    static constexpr double kBagSeconds = 1.0;
    // Hungry: the hunger gauge below this share of its maximum, in tenths.
    static constexpr std::int64_t kHungryTenths = 7;

    // Where it stands to strike a resource: the attack takes the nearest enemy, so it walks
    // up closer than a monster or another resource beside it would stand.
    static constexpr float kReachDistance = 0.5f;

  private:
    struct Walk {
        engine::Vector2 stick;
        double seconds;
        // The walk ends where it was going (else a further walk follows).
        bool arrives;
    };
    // Where the nearest resource the player can gather lies, and how long the walk there
    // takes (at most kWalkSeconds); nothing when none is within the search distance.
    std::optional<Walk> walk_to_resource(const player::MyPlayer& me) const;
    // Close enough to an NPC to talk (within its 5 units).
    static constexpr float kTalkDistance = 3.0f;
    // The walk to the NPC of a quest the backpack can deliver, when there is one farther
    // than talking reach.
    std::optional<Walk> walk_to_quest(const player::MyPlayer& me) const;
    // Within talking distance of the NPC of a quest the backpack can deliver.
    static bool waits_at_quest(const player::MyPlayer& me);
    // The stick for a walk of kWalkSeconds with nothing to walk to: back towards where the
    // player came into the battle when it is farther than kHomeDistance, else anywhere.
    void random_walk(world::BattleManager& registry, const player::MyPlayer* me);
    static constexpr float kHomeDistance = 20.0f;
    // One tap on the backpack, when it has something to do.
    void use_bag(const player::MyPlayer& me);

    std::mt19937 rng_;
    bool walking_ = false;
    bool fleeing_ = false;
    bool gathering_ = false;
    bool arriving_ = true;
    bool refused_ = false;
    // Where the player came into the battle, and as which unit.
    std::optional<engine::Vector3> home_;
    std::int32_t home_sn_ = -1;
    double next_action_ = 0.0;
    double next_chat_ = 0.0;
    bool chat_started_ = false;
    double next_bag_ = 0.0;
    bool bonfire_this_night_ = false;
};

}  // namespace app
