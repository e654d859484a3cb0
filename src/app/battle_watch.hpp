#pragma once
// What the headless client shows of a battle besides the HUD, taken from the game itself: the
// battle session's connection, its version check and room join, and the units its messages
// killed, removed and made speak (the session's events); the units the registry holds, where
// they appear, move, take aim and lose or gain hit points (the registry, looked at after every
// frame). It writes console lines a player would take from the screen and, every few seconds
// of game time, a short status of the units in view. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "world/unit_kinds.hpp"

namespace app {

struct BattleCounters {
    // Messages the battle session's dispatcher was handed.
    std::uint64_t messages = 0;
    // Distinct units (by SN) the registry held, by kind: monster, player, world resource,
    // player-built object.
    std::uint64_t units_seen = 0;
    std::uint64_t units_by_kind[world::kKinds] = {};
    // Deaths of units the client knew, and chat lines received.
    std::uint64_t deaths = 0;
    std::uint64_t chat_lines = 0;
};

class BattleWatch {
  public:
    BattleWatch();
    ~BattleWatch();
    BattleWatch(const BattleWatch&) = delete;
    BattleWatch& operator=(const BattleWatch&) = delete;

    // After every frame: listens to a new battle session, notes connection changes, looks at
    // the registry's units and writes the periodic status.
    void after_frame();
    const BattleCounters& counters() const;

    // Seconds of game time between two status lines.
    static constexpr float kStatusPeriod = 5.0f;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// A text from the server made safe for a terminal: control characters become '?', and it is
// cut (on a character boundary) to at most `max_bytes` bytes.
std::string printable(std::string_view text, std::size_t max_bytes = 160);

}  // namespace app
