#pragma once
// A player that plays by itself, for local play with more than one client: it walks in a
// random direction for a while, stops and attacks the nearest enemy, and now and then says
// something in the chat. It drives the same controls the on-screen joystick and buttons
// drive. Main thread only.

#include <cstdint>
#include <random>

namespace app {

class AutoPlay {
  public:
    explicit AutoPlay(std::uint32_t seed) : rng_(seed) {}
    // After every frame; acts only while a local player exists.
    void after_frame();

    static constexpr double kWalkSeconds = 2.0;
    static constexpr double kFightSeconds = 1.5;
    static constexpr double kChatSeconds = 9.0;

  private:
    std::mt19937 rng_;
    bool walking_ = false;
    double next_action_ = 0.0;
    double next_chat_ = 0.0;
    bool chat_started_ = false;
};

}  // namespace app
