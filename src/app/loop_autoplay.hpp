#pragma once
// The choices a player makes around a battle, made by themselves: the start control of the
// opening scene; the tutorial scenes' dialogue, tapped through line by line; in the lobby,
// the death notice confirmed, a look at the weekly rankings (the rank tab and its two lists),
// the shop's spending (app/shop_autoplay.hpp), an open server chosen, then the dearest
// starting set the silver affords bought (which starts the game) or, without one, the start
// without a set; in the battle, after its battle time, the back key and the quit window's
// confirmation (or, for a player who died, the die screen's way to its result); on the result
// screen, a short look and the return to the lobby. After the given number of rounds it quits
// from the lobby through the quit confirmation. It presses the scenes' own controls, so every
// choice goes the way a player's would. Main thread only.

#include <cstdint>
#include <random>

#include "app/shop_autoplay.hpp"

namespace app {

class LoopAutoPlay {
  public:
    // `rounds` 0: play on until stopped.
    LoopAutoPlay(std::uint32_t seed, double battle_seconds, int rounds);

    // After every frame.
    void after_frame();
    // Battles left for the lobby so far.
    int rounds_played() const { return rounds_played_; }

    // Seconds of game time a player looks at a screen before acting on it.
    static constexpr double kLookSeconds = 0.5;
    static constexpr double kResultSeconds = 2.0;

  private:
    void start_control();
    void tutorial();
    void lobby();
    void battle();

    ShopAutoPlay shop_;
    std::mt19937 rng_;
    double battle_seconds_;
    int rounds_;
    int rounds_played_ = 0;
    // The scene being played, when it was entered, and the next step there.
    std::uint64_t scene_id_ = 0;
    int scene_index_ = -1;
    bool came_from_battle_ = false;
    double entered_ = 0.0;
    double next_at_ = 0.0;
    int step_ = 0;
    // Steps of the look at the rankings done in this lobby visit.
    int rank_look_ = 0;
};

}  // namespace app
