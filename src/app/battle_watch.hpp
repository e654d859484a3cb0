#pragma once
// What the headless client shows of a battle besides the HUD: it listens to every message the
// battle session's client services pass on (after the dispatcher has handled it), counts
// them, keeps track of the units the registry created, and writes console lines a player
// would take from the screen: the connection, the version check and the room join, units
// appearing, leaving and dying, attacks on the local player, chat lines, and every few
// seconds of game time a short status of the units in view.
//
// It reads the messages' bytes only (never their cursor), so the dispatcher is unaffected;
// every field is read within the message's body, as untrusted as the dispatcher treats it.
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/ref.hpp"
#include "net/packet.hpp"

namespace KestrelClient {
class CKestrelClientService;
}

namespace app {

struct BattleCounters {
    // Messages the client services passed to the dispatcher.
    std::uint64_t messages = 0;
    // Distinct units (by SN) the registry created, by kind: monster, player, world
    // resource, player-built object.
    std::uint64_t units_seen = 0;
    std::uint64_t units_by_kind[4] = {0, 0, 0, 0};
    // Deaths announced of units the client knew, and chat lines received.
    std::uint64_t deaths = 0;
    std::uint64_t chat_lines = 0;
};

class BattleWatch {
  public:
    BattleWatch();
    ~BattleWatch();
    BattleWatch(const BattleWatch&) = delete;
    BattleWatch& operator=(const BattleWatch&) = delete;

    // After every frame: hooks onto a new client service of the battle session, notes
    // connection changes and writes the periodic status.
    void after_frame();
    const BattleCounters& counters() const;

    // Seconds of game time between two status lines.
    static constexpr float kStatusPeriod = 5.0f;

  private:
    struct State;
    std::shared_ptr<State> state_;
};

// A text from the server made safe for a terminal: control characters become '?', and it is
// cut (on a character boundary) to at most `max_bytes` bytes.
std::string printable(std::string_view text, std::size_t max_bytes = 160);

}  // namespace app
